// The MP4 viewer frame and Save trimmed: the side object of a trimmed
// copy, the export's files, names and arguments with a fake ffmpeg that
// records them, one end-to-end cut with the real program, the header rule
// of the selection, Reset, and the Save trimmed button's run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/media/av.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/clips/player_view.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/ui/ui.hpp"
#include "media/clip_fixture.hpp"
#include "paint/paint_fixture.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "icon_look.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori_core::Json;
using dori_ui::ui::Ui;

// Depth-first search that tests the node itself before its children, so with several equal texts
// the first in tree order wins. The text must match in full. Visibility plays no part: a hidden
// button is found too, which is why `shown` checks that on its own.
std::optional<NodeId> find(Ui& ui, NodeId root, std::string_view text) {
  if (ui.text(root) == text) return root;
  for (const NodeId child : ui.children(root)) {
    if (auto hit = find(ui, child, text)) return hit;
  }
  return std::nullopt;
}

TEST(TrimmedSide, ShareKeysGoSecondsKeepsItsPlace) {
  // The results are compared as dumped text, so the order of the keys counts: `seconds` is
  // overwritten where it stood, between `server` and `kills`, both share keys go, and
  // `trimmedFrom` is added at the end.
  const Json source = Json::parse(R"({"server":"play.example","shareUrl":"https://x","seconds":30,"shareExpires":5,"kills":2})");
  EXPECT_EQ(trimmed_side(source, 2.5, "race.mp4").dump(),
            R"({"server":"play.example","seconds":2.5,"kills":2,"trimmedFrom":"race.mp4"})");
  // Without a side object a new one is made from the two known values.
  EXPECT_EQ(trimmed_side(std::nullopt, 12.0, "race.mp4").dump(), R"({"seconds":12.0,"trimmedFrom":"race.mp4"})");
  // JSON that isn't an object counts as no side object, and a length that is not a number is
  // written as null.
  EXPECT_EQ(trimmed_side(Json::array(), std::nan(""), "").dump(), R"({"seconds":null,"trimmedFrom":""})");
}

// Gives each test its own clip directory and a script in place of FFmpeg. The source holds only
// the word "clip", which no real program could cut, so these exports pass only because the script
// never looks at it.
class TrimExport : public ::testing::Test {
 protected:
  // Must stay the first member: the initializers of `clips` and `args` read its path.
  TempDir dir;
  std::filesystem::path clips = dir.path() / "dori-clips";
  std::filesystem::path args = dir.path() / "args";
  std::string fake;

  void SetUp() override {
    std::filesystem::create_directories(clips);
    dori::testsupport::write_file(clips / "race.mp4", "clip");
    // Records each run's arguments, a "--" line after each.
    fake = dori::testsupport::write_script(dir.path(), "ffmpeg",
                                           "[ \"$2\" = -encoders ] && exit 0\n"
                                           "for a in \"$@\"; do echo \"$a\"; done >> '" + args.string() +
                                               "'; echo -- >> '" + args.string() + "'\n")
               .string();
  }
  // Splits the record into one list per run. A "--" closes the current list and opens the next, so
  // the lines a, b, --, c, -- give {a, b}, {c} and an empty list. An argument that is itself "--"
  // would split its run in two.
  std::vector<std::vector<std::string>> runs() const {
    std::vector<std::vector<std::string>> out(1);
    for (const std::string& line : dori::testsupport::recorded_args(args)) {
      if (line == "--") {
        out.emplace_back();
      } else {
        out.back().push_back(line);
      }
    }
    // Drops the list opened after the last "--". With nothing recorded this is the one starting
    // list, and the result is empty.
    out.pop_back();
    return out;
  }
};

TEST_F(TrimExport, FilesNamesAndArguments) {
  // The part from 5.0 to 17.4 is 12.4 s long: the message rounds it to 12, while the side object
  // keeps the fraction. The last number of the job becomes the stamp in the three file names.
  const std::string saved = export_trimmed(TrimJob{fake, clips / "race.mp4", std::nullopt, 5.0, 17.4, 1'700'000'000});
  EXPECT_EQ(saved, "Saved the trimmed clip (12 s)");
  for (const char* name : {"race-trim-1700000000.mp4", "race-trim-1700000000.jpg", "race-trim-1700000000.json"}) {
    // The script writes only to its argument record, so files with these names exist through
    // `export_trimmed` itself. Existence says nothing about their content here.
    EXPECT_TRUE(std::filesystem::exists(clips / name)) << name;
  }
  const Json side = Json::parse(dori::testsupport::read_file(clips / "race-trim-1700000000.json"));
  EXPECT_EQ(side["trimmedFrom"], "race.mp4");
  // 17.4 - 5.0 is not exactly 12.4 in binary, hence the tolerance.
  EXPECT_NEAR(side["seconds"].get<double>(), 12.4, 1e-9);
  const auto all = runs();
  // One run for the cut and one for the thumbnail. A call that asks for the encoders leaves before
  // the script records anything, so it would not be counted.
  ASSERT_EQ(all.size(), 2u);
  // The cut reads and writes descriptors' links; the thumbnail is taken
  // two thirds in.
  EXPECT_TRUE(all[0][7].starts_with("/proc/")) << all[0][7];
  // The last argument is the output, and the two before it name the container. A descriptor's link
  // has no .mp4 ending from which FFmpeg could choose the format.
  EXPECT_EQ(std::vector<std::string>(all[0].end() - 3, all[0].end() - 1), (std::vector<std::string>{"-f", "mp4"}));
  // Two thirds of 12.4 s is 8.2667, passed on with three decimals.
  EXPECT_EQ(all[1][5], "8.267");

  // A second save in the same second takes the next free name.
  EXPECT_EQ(export_trimmed(TrimJob{fake, clips / "race.mp4", std::nullopt, 0, 2.5, 1'700'000'000}),
            "Saved the trimmed clip (3 s)");
  // The stamp is the same as before, so the name without a suffix is taken and the copy gets "-2".
  EXPECT_TRUE(std::filesystem::exists(clips / "race-trim-1700000000-2.mp4"));
  // With the 2.5 s above shown as 3 and 2.4 s as 2, this pins rounding to the nearest second with
  // the half going up.
  EXPECT_EQ(export_trimmed(TrimJob{fake, clips / "race.mp4", std::nullopt, 0, 2.4, 1}), "Saved the trimmed clip (2 s)");
  EXPECT_EQ(dori::testsupport::read_file(clips / "race.mp4"), "clip") << "the source stays";

  // A missing source comes back as a message like any other result. Only its beginning is
  // compared.
  const std::string failed = export_trimmed(TrimJob{fake, clips / "gone.mp4", std::nullopt, 0, 2, 2});
  EXPECT_TRUE(failed.starts_with("Couldn't trim: ")) << failed;
  // This script fails whatever it is asked. What it printed to standard output must end up in the
  // message, behind the fixed words.
  const auto failing = dori::testsupport::write_script(dir.path(), "broken", "echo 'Invalid data'; exit 1");
  EXPECT_EQ(export_trimmed(TrimJob{failing.string(), clips / "race.mp4", std::nullopt, 0, 2, 3}),
            "Couldn't trim: FFmpeg failed: Invalid data");
}

TEST_F(TrimExport, TheRealProgramCutsAPart) {
  // The directory passed in is never created, so a program found here comes from somewhere else on
  // the machine.
  const std::optional<std::string> ffmpeg = dori_core::media::clip_tools::find_ffmpeg(dir.path() / "elsewhere");
  if (!ffmpeg) GTEST_SKIP() << "no ffmpeg on this machine";
  // At the fixture's 30 pictures a second this makes 4 s, so the part from 1.0 to 3.0 has material
  // cut away on both sides.
  ASSERT_TRUE(dori_core::media::testing::write_clip(clips / "duel.mp4", {.frames = 120}));
  EXPECT_EQ(export_trimmed(TrimJob{*ffmpeg, clips / "duel.mp4", std::nullopt, 1.0, 3.0, 42}),
            "Saved the trimmed clip (2 s)");
  const auto info = dori_core::media::av::probe((clips / "duel-trim-42.mp4").string());
  ASSERT_TRUE(info) << info.error().message;
  // A cut file is made of whole pictures and sound packets, so its length only comes close to 2 s.
  EXPECT_NEAR(info->duration, 2.0, 0.2);
  // The test with the script shows that the thumbnail's file can exist without any picture
  // written, so the size is checked here.
  EXPECT_GT(std::filesystem::file_size(clips / "duel-trim-42.jpg"), 100u);
}

// Opens the viewer on a page of bare nodes. The clip is encoded once for the suite, while the
// interface, the view and the player state are new for each test.
class VideoFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    ASSERT_TRUE(dori_core::media::testing::write_clip(dir_->path() / "race.mp4", {.sound_seconds = 0}));
  }
  static void TearDownTestSuite() { delete dir_; }

  // Names no real sound driver, so no device opens. It stands before `ui` and `view` so that it is
  // set before they are made and outlives them.
  ScopedEnv driver{"SDL_AUDIODRIVER", "none"};
  Ui ui;
  View::Ptr view = View::make();
  NodeId root;
  std::shared_ptr<player_view::PlayerState> state;
  // Only the jobs this test started count: an earlier test's job that never
  // completes must not hold it up.
  std::uint64_t first_job = dori_launcher::widgets::completions::last_id();
  // Also true before a job has started, so waits for an opened clip check `state->player` as well.
  bool jobs_done() const { return dori_launcher::widgets::completions::waiting_after(first_job) == 0; }

  std::size_t window = 0;

  // Builds a fresh page and window on each call and points `root` and `window` at them. A test may
  // call it again: `find` and `shown` then search only the newest page.
  void open(std::optional<Json> meta = std::nullopt) {
    root = ui.stack_pane({});
    ui.add_class(root, "root");
    ui.add_class(root, "clips-page");
    view->set_nodes(Nodes{root, ui.vbox({}, 0), ui.flow_pane({}, 0, 0), ui.button("Clips"), ui.button("All"),
                          ui.label(dori_ui::node::kLabel, "Label", {}, "")});
    window = dori_ui::testing::add_window(ui, root);
    auto item = std::make_shared<Item>();
    item->path = dir_->path() / "race.mp4";
    item->is_clip = true;
    item->meta = std::move(meta);
    view->open_viewer(ui, item);
  }
  // Opens the clip, waits for its player and selects `start` to `end`.
  void open_with_selection(double start, double end) {
    open();
    state = view->player()->video;
    // The player is made after the viewer opens, so `state->player` stays null until the interface
    // has been pumped.
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return state->player && jobs_done(); }));
    state->selection_start = start;
    state->selection_end = end;
    // Writing the two fields changes nothing on screen. The header hears of a selection only
    // through this call.
    player_view::ClipPlayerView::notify_selection(ui, *state);
  }
  // Looks at the node's own flag only; a hidden parent would not be noticed.
  bool shown(std::string_view text) {
    const auto node = find(ui, root, text);
    return node && ui.node(*node)->visible;
  }

  static TempDir* dir_;
};
TempDir* VideoFrame::dir_ = nullptr;

TEST_F(VideoFrame, HeaderFollowsTheSelectionAndResetClearsIt) {
  open(Json::parse(R"({"recap":{"opponent":"Alex","outcome":"WON"}})"));
  ASSERT_TRUE(view->player());
  ASSERT_TRUE(find(ui, root, "Export") && find(ui, root, "Folder") && find(ui, root, "Delete"));
  EXPECT_TRUE(find(ui, root, "Victory")) << "the recap beside the player";
  // The player inside the frame is found through its root's class.
  const auto players = ui.lookup_all(root, ".clip-player");
  ASSERT_EQ(players.size(), 1u);
  state = view->player()->video;
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return state->player && jobs_done(); }));
  EXPECT_FALSE(shown("Save trimmed"));
  EXPECT_FALSE(shown("Reset"));
  // Taken from the player, so that the cases below keep their distance from the real end of the
  // encoded clip.
  const double duration = state->player->shared().duration;
  struct Case {
    double start;
    double end;
    bool selected;
  };
  // Each end is judged alone: 0.03 s off both ends is no selection, though 0.06 s is gone in
  // total, while 0.06 s off one end is. The limit lies somewhere between the two. An end of -1
  // selects nothing.
  for (const Case& c : {Case{0.03, duration - 0.03, false}, Case{0.06, duration, true}, Case{0, duration - 0.06, true},
                        Case{0, -1, false}}) {
    state->selection_start = c.start;
    state->selection_end = c.end;
    player_view::ClipPlayerView::notify_selection(ui, *state);
    EXPECT_EQ(shown("Save trimmed"), c.selected) << c.start << ".." << c.end;
    EXPECT_EQ(shown("Reset"), c.selected);
    EXPECT_EQ(shown("Share part"), c.selected);
    // The whole-clip button and the one for the part replace each other, so exactly one of the two
    // is visible in every case.
    EXPECT_EQ(shown("Share"), !c.selected);
  }
  state->selection_start = 0.5;
  state->selection_end = 1.5;
  // Set by hand along with the selection, so that the check after Reset can tell whether the
  // player's bound was cleared too. If it stayed, a replay would still begin at 0.5.
  state->player->lower_bound = 0.5;
  player_view::ClipPlayerView::notify_selection(ui, *state);
  ui.fire_action(*find(ui, root, "Reset"));
  EXPECT_EQ(state->selection_start, 0);
  EXPECT_EQ(state->selection_end, duration);
  EXPECT_EQ(state->player->lower_bound, 0);
  EXPECT_EQ(state->player->shared().end.load(), duration);
  EXPECT_FALSE(shown("Reset"));
}

TEST_F(VideoFrame, SaveTrimmedRunsOnceAndReportsInTheHint) {
  open_with_selection(0.5, 1.5);
  const NodeId save = *find(ui, root, "Save trimmed");
  // The node is looked up while it still has its first text. Saving overwrites that text, so only
  // the kept id finds the hint later.
  const NodeId hint = *find(ui, root, "Space play/pause \u00b7 \u2190/\u2192 5 s \u00b7 M mute \u00b7 drag the timeline's ends to trim");
  // Each new job raises the last id by one, so the difference from here counts the jobs a press
  // started.
  const std::uint64_t before = dori_launcher::widgets::completions::last_id();
  ui.fire_action(save);
  ui.fire_action(save);
  EXPECT_EQ(dori_launcher::widgets::completions::last_id(), before + 1) << "the second press met a disabled button";
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return ui.text(hint) == "Saved the trimmed clip (1 s)"; }));
  EXPECT_EQ(dori_launcher::widgets::completions::last_id(), before + 2) << "FFmpeg looked for, then the save";
  EXPECT_FALSE(ui.node(save)->disabled);
  // A second save finds the program known: its job at once.
  ui.fire_action(save);
  // Checked without pumping in between: once the program is known, the press itself changes the
  // hint.
  EXPECT_EQ(ui.text(hint), "Saving the trimmed part...");
  // The hint still held the result of the first save before this press, so the button's return
  // marks the end of the second.
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return !ui.node(save)->disabled; }));
  EXPECT_EQ(ui.text(hint), "Saved the trimmed clip (1 s)");
  EXPECT_EQ(dori_launcher::testing::toast_icon(ui, root, "Saved the trimmed clip (1 s)"),
            dori_launcher::testing::toast_icon_of(ui, "check", "#3DDC97"));
  // Without an FFmpeg the press does nothing.
  view->save_trimmed_video(ui, state, std::make_shared<Item>(), std::nullopt, save, hint);
  // No program was passed in, so the call must leave the button enabled and the hint as the last
  // save left it.
  EXPECT_FALSE(ui.node(save)->disabled);
  EXPECT_EQ(ui.text(hint), "Saved the trimmed clip (1 s)");
}

TEST_F(VideoFrame, ClosingTheViewerDropsTheToast) {
  open_with_selection(0.5, 1.5);
  // Nothing pumps the interface between the press and Escape, so the job's result can't be
  // delivered while the viewer is still open.
  const std::uint64_t before = dori_launcher::widgets::completions::last_id();
  ui.fire_action(*find(ui, root, "Save trimmed"));
  ASSERT_EQ(dori_launcher::widgets::completions::last_id(), before + 1) << "the cut runs";
  // Escape closes the viewer while the cut is still out.
  dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::kEscape, true, {});
  EXPECT_FALSE(find(ui, root, "Save trimmed")) << "the viewer closed";
  // The result must have arrived before the toasts are counted. Without this wait an empty list
  // would prove nothing.
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return jobs_done(); }));
  EXPECT_TRUE(ui.lookup_all(root, ".toast").empty()) << "no toast over the page the player left for";
}

TEST_F(VideoFrame, AStoredLinkShowsAtOpeningAndShareOnlyShowsItAgain) {
  // Far in the future, and one long gone.
  open(Json::parse(R"({"shareUrl":"https://clips.example/c9","shareExpires":4102444800000})"));
  EXPECT_TRUE(shown("https://clips.example/c9"));
  state = view->player()->video;
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return state->player && jobs_done(); }));
  // A press that started an upload would leave the button disabled. With a valid link stored it
  // stays enabled.
  const NodeId share = *find(ui, root, "Share");
  ui.fire_action(share);
  EXPECT_FALSE(ui.node(share)->disabled) << "no upload: the link was shown again";
  open(Json::parse(R"({"shareUrl":"https://clips.example/old","shareExpires":1000})"));
  // Stricter than not visible: for an expired link no node with that text is made at all.
  EXPECT_FALSE(find(ui, root, "https://clips.example/old"));
  open(Json::parse(R"({"shareUrl":"https://clips.example/kept","shareExpires":"later"})"));
  // An expiry of the wrong type is treated as missing, so the link is kept and the general line
  // about 60 days stands in for a date.
  EXPECT_TRUE(shown("https://clips.example/kept"));
  EXPECT_TRUE(find(ui, root, "Shared clips stay online for 60 days, then they're deleted")) << "a text is no expiry";
}

TEST_F(VideoFrame, TheFrameWithItsLinkCardAndRecapPictured) {
  // The picture depends on both sheets and on the fonts, so they are loaded before the page is
  // built.
  ui.add_stylesheet("base.css", dori_ui::css::embedded::base_css());
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  open(Json::parse(R"({"shareUrl":"https://clips.example/c9","recap":{"opponent":"Alex","outcome":"WON","kills":3}})"));
  // A fixed size, since the golden image is compared with the painted window.
  ui.windows()[window].width = 1100;
  ui.windows()[window].height = 620;
  state = view->player()->video;
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return state->player != nullptr; }));
  // Paused at 1.0, so the same picture is shown however long decoding takes.
  state->player->start(false, 1.0);
  ui.layout();
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] {
    player_view::ClipPlayerView::tick(ui, *state);
    // The player existing is not enough: until a decoded picture has been shown, the frame would
    // be painted without it.
    return state->player->session()->frame_shown.load();
  }));
  ui.layout();
  player_view::ClipPlayerView::tick(ui, *state);
  // The tick before may have changed nodes, so they are laid out once more before painting.
  ui.layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui, window)->snapshot(), "clip_video_frame"));
}

}  // namespace
}  // namespace dori_launcher::screens::media::view
