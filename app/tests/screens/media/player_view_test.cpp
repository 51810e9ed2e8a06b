// The video clip player's view on clips the tests encode themselves: the
// time texts, its keys, the trim handles and the timeline, the volume
// icon, closing when its node leaves the window, and the player pictured
// paused at a known frame.

#include "dori/launcher/screens/clips/player_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dori/launcher/common/res.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "media/clip_fixture.hpp"
#include "paint/paint_fixture.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::media::player_view {
namespace {

using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori_ui::ui::Ui;
namespace fixture = dori_core::media::testing;
namespace key = dori_ui::event::key;

// Runs the player view through its own keys, pointer events and frame tick on a silent two-second
// clip written once for the whole suite. A test calls build first: it opens the view, puts it into
// a sized window, lays it out, focuses it and by default pumps tasks until the probe's answer has
// made the player, which state() and player() rely on. Input then changes the player's shared
// flags and its current session, and the tests read the outcome from those, from node layout and
// from icon outlines. Frame ticks don't come by themselves here, so whatever needs a picture goes
// through tick_until.
class ClipPlayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A pointer, so that the folder is made when the suite starts and removed in the teardown, not
    // during static initialisation.
    dir_ = new TempDir();
    ASSERT_TRUE(fixture::write_clip(dir_->path() / "race.mp4", fixture::ClipSpec{.sound_seconds = 0}));
    // Has a clip's name but plain text inside, to make the probe fail on a file that does exist.
    dori::testsupport::write_file(dir_->path() / "notes.mp4", "not a clip");
  }
  static void TearDownTestSuite() { delete dir_; }

  // Declared first: it is set before the Ui and the view are made, and being destroyed last it
  // stays set until both are gone.
  ScopedEnv driver{"SDL_AUDIODRIVER", "none"};
  Ui ui;
  std::optional<ClipPlayerView> view;
  std::size_t window = 0;

  // The player on `name` in a 640 x 400 window, laid out; `open` waits
  // for the probe.
  void build(const std::string& name, bool wait_open = true) {
    view = ClipPlayerView::open(ui, dir_->path() / name);
    const NodeId root = ui.vbox({}, 0);
    ui.add_class(root, "root");
    ui.add_class(root, "clips-page");
    // With 16 on each side the page has 640 - 32 = 608 px of width left, the scale for the
    // timeline's pixel sums further down.
    ui.set_padding(root, dori_ui::css::Insets{16, 16, 16, 16});
    ui.set_vgrow(view->root, 2);
    window = dori_ui::testing::add_window(ui, root);
    ui.windows()[window].width = 640;
    ui.windows()[window].height = 400;
    // Shown as a page shows it: put into a window's tree.
    ui.set_children(root, {view->root});
    ui.layout();
    ui.focus(view->root);
    // The player is null until the probe's answer has run as a task, so a test of the loading
    // state passes false and pumps for itself. The second layout is there because tests read
    // handle and timeline bounds right after build.
    if (wait_open) {
      ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return state().player != nullptr; }));
      ui.layout();
    }
  }
  PlayerState& state() { return *view->state; }
  video_player::Player& player() { return *state().player; }

  // Press and release both go in at the window, so the key reaches the player only through the
  // focus that build gave it.
  void key_press(std::uint8_t k) {
    dori_ui::event::handle_key_event(ui, window, k, true, {});
    dori_ui::event::handle_key_event(ui, window, k, false, {});
  }
  // Pulses the frame tick until `done` holds.
  template <class Done>
  bool tick_until(Done done) {
    // The tick sits inside the pump's condition, so each check handles tasks and then pulses one
    // frame. It calls the view directly and runs even when the frame timer is inactive, which is
    // why tests look at the timer's active flag separately.
    return launcher_test::pump_until(ui, [&] {
      ClipPlayerView::tick(ui, state());
      return done();
    });
  }
  // The outline of an icon node's path (box -> group -> path).
  std::string outline(NodeId icon) const {
    // Each level may be missing, for a node without children or of another kind; that gives an
    // empty text instead of a null dereference.
    const auto group = ui.children(icon);
    if (group.empty()) return "";
    const auto path = ui.children(group.front());
    if (path.empty()) return "";
    const auto* shape = ui.node(path.front())->kind.get<dori_ui::node::Shape>();
    const auto* svg = shape ? std::get_if<dori_ui::node::SvgPath>(&shape->geometry) : nullptr;
    return svg && svg->path ? std::string(*svg->path) : "";
  }
  std::string graphic_outline(NodeId button) {
    const dori_ui::node::Node* n = ui.node(button);
    const auto* labelled = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
    return labelled && labelled->graphic ? outline(*labelled->graphic) : "";
  }
  // Builds a throwaway icon that is never put into the tree and reads its path. Buttons are
  // compared with it by path text alone, so the colour given here plays no part.
  std::string icon_outline(std::string_view name) { return outline(ui.icon(name, dori_ui::color::Color{}, 16, 1.9)); }
  dori_ui::ui::Bounds at(NodeId node) { return ui.bounds_in_window(node); }

  static TempDir* dir_;
};
TempDir* ClipPlayer::dir_ = nullptr;

TEST(ClipPlayerTexts, ClockTexts) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds are cut, not rounded: 65.9 becomes 65, one minute and 5, so "1:05"; 750 is 12 * 60 +
  // 30. Negative and NaN inputs read as zero.
  for (const Case& c : {Case{0, "0:00"}, Case{65.9, "1:05"}, Case{750, "12:30"}, Case{-3, "0:00"},
                        Case{std::nan(""), "0:00"}}) {
    EXPECT_EQ(clock_text(c.seconds), c.text) << c.seconds;
  }
}

TEST(ClipPlayerTexts, FFmpegWithoutAnAddressIsToBeInstalled) {
  const auto none = [](const std::filesystem::path&) -> std::optional<std::string> { return std::nullopt; };
  bool noticed = false;
  // Default endpoints carry no download address, so a failed search ends in the error at once. The
  // notice belongs to a download and must stay silent.
  const auto got = ensure_ffmpeg(dori_core::Env{}, "/nonexistent", dori_core::endpoints::Endpoints{},
                                 [&] { noticed = true; }, none);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "FFmpeg isn't installed - install the ffmpeg package");
  EXPECT_FALSE(noticed);
  const auto here = [](const std::filesystem::path&) -> std::optional<std::string> { return "/usr/bin/ffmpeg"; };
  // The found path comes back as it is. The empty notice callback is fine here because nothing
  // gets fetched, so it isn't called.
  EXPECT_EQ(*ensure_ffmpeg(dori_core::Env{}, "/nonexistent", dori_core::endpoints::Endpoints{}, {}, here),
            "/usr/bin/ffmpeg");
}

// The viewer's actions get FFmpeg when they first need it: a machine
// without one fetches it (the notice shows meanwhile), one search at a time;
// once found it is used at once.
TEST(ClipPlayerTexts, FFmpegIsLookedForWhenAnActionNeedsItAndFetchedWithANotice) {
  dori::testsupport::FixtureServer server;
  server.route("GET", "/ffmpeg.zip", dori::testsupport::Reply::text("gone", 404));
  // The endpoints are shared by the whole process, so the ones in force are kept here and put back
  // in the last step for the tests that follow.
  const dori_core::endpoints::Endpoints before = dori_core::endpoints::current();
  dori_core::endpoints::Endpoints endpoints = before;
  endpoints.ffmpeg_download = server.url("/ffmpeg.zip");
  // A digest of the right length, 64 hex digits; the 404 ends the download before there is a file
  // to compare with it.
  endpoints.ffmpeg_sha256 = std::string(64, 'a');
  dori_core::endpoints::install(endpoints);
  TempDir folder;
  Ui ui;
  const NodeId button = ui.button("Save trimmed");
  const NodeId notice = ui.label(dori_ui::node::kLabel, "Label", {}, "");
  std::vector<std::string> told;
  // Listens before the first call so that no text is missed; the count of texts later shows how
  // many searches ran.
  ui.on(notice, dori_ui::event::kTextChanged, [&](Ui& u, NodeId n) { told.push_back(u.text(n)); });
  auto tools = std::make_shared<FFmpegOnDemand>();
  tools->folder = folder.path();
  tools->find = [](const std::filesystem::path&) -> std::optional<std::string> { return std::nullopt; };
  int ran = 0;
  const auto run = [&](Ui&, const std::string&) { ++ran; };
  with_ffmpeg(ui, tools, button, notice, run);
  // Nothing has been pumped since the first call, so its search is still under way and this one
  // must be dropped. Two searches would leave four texts, a notice and a failure each, instead of
  // two.
  with_ffmpeg(ui, tools, button, notice, run);
  EXPECT_TRUE(ui.node(button)->disabled) << "the search is on its way";
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return !ui.node(button)->disabled; }));
  ASSERT_EQ(told.size(), 2u) << "one search for two presses";
  EXPECT_EQ(told[0], "Getting FFmpeg for the player (once)...");
  EXPECT_TRUE(told[1].starts_with("Couldn't download FFmpeg: HTTP 404")) << told[1];
  EXPECT_EQ(ran, 0);
  // How often a failed download is tried is left open, hence at least one; the exact figure is
  // kept to show later that nothing more was fetched.
  const std::size_t fetched = server.requests().size();
  EXPECT_GE(fetched, 1u);

  // A failed search isn't remembered: the next call asks find again, gets a path this time and
  // runs the action once the tasks are pumped.
  tools->find = [](const std::filesystem::path&) -> std::optional<std::string> { return "/usr/bin/ffmpeg"; };
  with_ffmpeg(ui, tools, button, notice, run);
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return ran == 1; }));
  // No pump follows, so a count of two proves that the known path is used within the call itself.
  with_ffmpeg(ui, tools, button, notice, run);
  EXPECT_EQ(ran, 2) << "known: at once";
  EXPECT_EQ(server.requests().size(), fetched);
  dori_core::endpoints::install(before);
}

TEST_F(ClipPlayer, OpensPlayingAndFailsWithTheProbesText) {
  // Doesn't wait for the probe, so the texts shown before its answer can be read.
  build("race.mp4", false);
  EXPECT_EQ(ui.text(state().time_label), "0:00 / 0:00");
  EXPECT_EQ(ui.text(state().status), "Loading clip...");
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return state().player != nullptr; }));
  EXPECT_TRUE(player().shared().playing.load());
  // The selection starts out as the whole clip; the margin allows for a container's duration that
  // isn't exactly two seconds.
  EXPECT_NEAR(state().selection_end, 2.0, 0.05);
  EXPECT_FLOAT_EQ(player().shared().volume.load(), 0.8f);
  ASSERT_TRUE(state().timer);
  EXPECT_TRUE(ui.frame_timers()[*state().timer].active);
  ASSERT_TRUE(tick_until([&] { return !ui.node(state().status)->visible; }));
  EXPECT_TRUE(ui.text(state().time_label).ends_with(" / 0:02")) << ui.text(state().time_label);

  for (const auto& [name, text] : {std::pair{"gone.mp4", "Couldn't open this clip: The clip file is missing"},
                                   std::pair{"notes.mp4", "Couldn't open this clip: Not a video FFmpeg can read"}}) {
    const ClipPlayerView other = ClipPlayerView::open(ui, dir_->path() / name);
    // The player is null both while loading and after a failure, so the changed status text is
    // what marks the end of the probe.
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return ui.text(other.state->status) != "Loading clip..."; }));
    EXPECT_EQ(ui.text(other.state->status), text);
    EXPECT_FALSE(other.state->player);
  }
}

TEST_F(ClipPlayer, KeysMuteToggleAndSeekWithinTheBounds) {
  build("race.mp4");
  key_press(key::letter('m'));
  EXPECT_TRUE(player().shared().muted.load());
  EXPECT_EQ(graphic_outline(state().volume_button), icon_outline("volume-off"));
  key_press(key::letter('m'));
  EXPECT_FALSE(player().shared().muted.load());
  EXPECT_EQ(graphic_outline(state().volume_button), icon_outline("volume"));

  key_press(key::kSpace);
  EXPECT_FALSE(player().shared().playing.load());
  key_press(key::kSpace);
  EXPECT_TRUE(player().shared().playing.load());
  // Leaves the player paused, so that the seeks below can show they don't start it again.
  key_press(key::kSpace);

  // Right near the end stops 0.02 s before it; Left goes no lower than
  // the lower bound.
  key_press(key::kRight);
  // The session's start is the place the seek asked for: with an end of 2.0 s the target is held
  // at 1.98.
  EXPECT_NEAR(player().session()->start, player().shared().end.load() - 0.02, 1e-9);
  EXPECT_FALSE(player().shared().playing.load()) << "a seek keeps the pause";
  key_press(key::kLeft);
  EXPECT_EQ(player().session()->start, 0);
  // Sets the bound by hand, as dragging the start handle does. The position is 0 by now, so Left
  // has to bring it up to 0.7, and the bound comes back exactly.
  player().lower_bound = 0.7;
  key_press(key::kLeft);
  EXPECT_EQ(player().session()->start, 0.7);
}

TEST_F(ClipPlayer, HandleDragsKeepHalfASecondAndReleaseRestarts) {
  build("race.mp4");
  int notified = 0;
  state().on_selection_change = [&](Ui&) { ++notified; };
  const dori_ui::testing::Pointer pointer{ui, window};
  const auto line = at(state().timeline);
  // Reads the handle's bounds afresh, since an earlier drag moved it, takes hold of its middle,
  // and lays out after the release so that the next drag finds it in its new place. The timeline
  // itself stays put, so its bounds are read once.
  const auto drag = [&](NodeId handle, double to_x) {
    const auto h = at(handle);
    pointer.press(h.x + h.width / 2, h.y + h.height / 2);
    pointer.move(to_x, h.y + h.height / 2);
    pointer.release();
    ui.layout();
  };
  // The start dragged past the end stops 0.5 s before it.
  drag(state().start_handle, line.x + line.width + 40);
  // With the end at 2.0 s the start is stopped at 1.5, although the pointer went 40 px past the
  // line.
  EXPECT_NEAR(state().selection_start, state().selection_end - 0.5, 1e-9);
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(player().shared().playing.load()) << "the press paused";
  EXPECT_NEAR(player().lower_bound, state().selection_start, 1e-9);
  // Releasing the handle begins a session at the new start without resuming play.
  EXPECT_NEAR(player().session()->start, state().selection_start, 1e-9);
  EXPECT_FALSE(ui.node(state().bubble)->visible);

  // The end dragged left of the start stops 0.5 s after it.
  drag(state().end_handle, line.x - 40);
  // The start is still at 1.5, so the end is stopped at 2.0 however far left the pointer went.
  EXPECT_NEAR(state().selection_end, state().selection_start + 0.5, 1e-9);
  EXPECT_EQ(notified, 2);

  // Back to a wide selection, then the end at 1.5 s: the player waits one
  // second before the new end.
  drag(state().start_handle, line.x - 40);
  EXPECT_EQ(state().selection_start, 0);
  // Three quarters of the two-second line is 1.5 s, so the release puts the player at 0.5.
  drag(state().end_handle, line.x + line.width * 0.75);
  EXPECT_NEAR(state().selection_end, 1.5, 0.05);
  EXPECT_NEAR(player().shared().end.load(), state().selection_end, 1e-9);
  EXPECT_NEAR(player().session()->start, state().selection_end - 1, 1e-9);
  EXPECT_FALSE(player().shared().playing.load());
}

TEST_F(ClipPlayer, TimelineBubbleAndSelectionBar) {
  build("race.mp4");
  const dori_ui::testing::Pointer pointer{ui, window};
  const auto line = at(state().timeline);
  // The first and last places are one pixel inside the line, where a bubble centred on the pointer
  // would stick out; its position counts from the timeline's left edge and must stay between 0 and
  // the line's width.
  for (const double x : {line.x + 1, line.x + line.width / 2, line.x + line.width - 1}) {
    pointer.move(x, line.y + line.height / 2);
    const dori_ui::node::Node* bubble = ui.node(state().bubble);
    ASSERT_TRUE(bubble->visible);
    EXPECT_GE(bubble->layout_x, 0);
    EXPECT_LE(bubble->layout_x + bubble->width, line.width + 1e-9);
    EXPECT_EQ(bubble->layout_y, -18);
  }
  // Still the text of the last move: one pixel before the end is just under 2 s, and the cut to
  // whole seconds makes that "0:01".
  EXPECT_EQ(ui.text(state().bubble), "0:01");
  pointer.move(line.x + line.width / 2, line.y - 100);
  EXPECT_FALSE(ui.node(state().bubble)->visible);

  // Written straight into the state, past the half-second rule of the handles. One millisecond of
  // two seconds is about 0.3 px on a 608 px line, so the bar falls back to its least width of 2.
  state().selection_start = 1.0;
  state().selection_end = 1.001;
  ClipPlayerView::layout_timeline(ui, state());
  EXPECT_EQ(ui.node(state().selection_bar)->width, 2);
  // One second is the middle of the clip, and the handle's left edge lies 4 px before that place.
  EXPECT_NEAR(ui.node(state().start_handle)->layout_x, line.width / 2 - 4, 0.5);
}

TEST_F(ClipPlayer, APausedPlayerRestsItsTickUntilPlayOrSeek) {
  build("race.mp4");
  const std::size_t slot = *state().timer;
  key_press(key::kSpace);
  // Pausing alone doesn't stop the timer at once: ticks go on until the picture is shown, then the
  // view switches its own timer off.
  ASSERT_TRUE(tick_until([&] { return !ui.frame_timers()[slot].active; })) << "paused, its picture shown";
  EXPECT_EQ(graphic_outline(state().play_button), icon_outline("play"));
  key_press(key::kRight);
  EXPECT_TRUE(ui.frame_timers()[slot].active) << "a seek shows its picture";
  ASSERT_TRUE(tick_until([&] { return !ui.frame_timers()[slot].active; }));
  key_press(key::kSpace);
  EXPECT_TRUE(ui.frame_timers()[slot].active);
  EXPECT_TRUE(player().shared().playing.load());
}

// The pointer dragged along the timeline, a frame tick after each move:
// the knob follows it at once, one session runs at a time, and the last
// place shows its picture, after which the paused player rests.
TEST_F(ClipPlayer, DraggingTheTimelineRunsOneSessionAtATime) {
  build("race.mp4");
  const std::size_t slot = *state().timer;
  key_press(key::kSpace);
  const dori_ui::testing::Pointer pointer{ui, window};
  const auto line = at(state().timeline);
  const double y = line.y + line.height / 2;
  // Holds a reference to each session met, so replaced ones stay alive and their thread counts can
  // still be read.
  std::vector<std::shared_ptr<video_player::Session>> sessions{player().session()};
  std::ptrdiff_t most_running = 0;
  // Clear of the trim handles at both ends.
  pointer.press(line.x + line.width * 0.1, y);
  constexpr int kMoves = 150;
  for (int i = 1; i <= kMoves; ++i) {
    // Runs from 0.1 to 0.8 of the line in 150 even steps; move 75, for instance, is at 0.45, or
    // 0.9 s into the clip.
    const double x = line.x + line.width * (0.1 + 0.7 * i / kMoves);
    pointer.move(x, y);
    if (sessions.back() != player().session()) sessions.push_back(player().session());
    // Checked before the tick: the position comes from the pointer, not from a decoded frame.
    EXPECT_NEAR(player().current_position(), (x - line.x) / line.width * player().shared().duration, 1e-6);
    ClipPlayerView::tick(ui, state());
    // Counts after each tick how many of the sessions so far still have threads, and keeps the
    // highest count.
    most_running = std::max(most_running, std::count_if(sessions.begin(), sessions.end(), [](const auto& s) {
                              return s->threads.load() > 0;
                            }));
  }
  pointer.release();
  // Each move asks for a session of its own even though few of them can run, so dropping requests
  // wouldn't pass this.
  EXPECT_GE(sessions.size(), static_cast<std::size_t>(kMoves));
  ASSERT_TRUE(tick_until([&] { return !ui.frame_timers()[slot].active; })) << "the last place pictured";
  EXPECT_LE(most_running, 1);
  // At rest the session that runs is the one last asked for, not one left over from an earlier
  // move.
  EXPECT_EQ(player().running(), player().session());
  EXPECT_TRUE(player().session()->frame_shown.load());
  EXPECT_NEAR(player().session()->start, 0.8 * player().shared().duration, 0.02);
  EXPECT_FALSE(player().shared().playing.load());
}

TEST_F(ClipPlayer, SliderAtZeroShowsVolumeOffAndMovingUpUnmutes) {
  build("race.mp4");
  player().shared().muted.store(true);
  // The slider clears the mute even on its way to zero, so the volume-off icon here comes from the
  // zero volume and not from the muted flag.
  ui.set_slider_value(state().volume_slider, 0);
  EXPECT_EQ(graphic_outline(state().volume_button), icon_outline("volume-off"));
  EXPECT_FALSE(player().shared().muted.load());
  ui.set_slider_value(state().volume_slider, 0.5);
  EXPECT_EQ(graphic_outline(state().volume_button), icon_outline("volume"));
  EXPECT_FLOAT_EQ(player().shared().volume.load(), 0.5f);
}

TEST_F(ClipPlayer, LeavingTheWindowClosesThePlayer) {
  build("race.mp4");
  // Taken before the detach, because closing drops the player and with it the way to reach the
  // session and see its threads end.
  const std::shared_ptr<video_player::Session> session = player().session();
  const std::size_t slot = *state().timer;
  ui.detach(view->root);
  EXPECT_TRUE(state().closed);
  EXPECT_FALSE(state().player);
  EXPECT_FALSE(ui.frame_timers()[slot].active);
  // Closing only asks the session to stop; its threads end a little later, hence the pump rather
  // than an immediate check of the count.
  EXPECT_TRUE(session->stop.load());
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return session->threads.load() == 0; }));
  // A probe answering after the close starts nothing.
  ClipPlayerView::opened(ui, view->state, "unused", dori_core::media::clip_tools::Info{.duration = 2, .width = 64, .height = 36});
  EXPECT_FALSE(state().player);
}

TEST_F(ClipPlayer, PausedAtAKnownFramePictured) {
  // Styles and fonts go in before build so that the first layout already uses them; the stored
  // picture depends on both.
  ui.add_stylesheet("base.css", dori_ui::css::embedded::base_css());
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  build("race.mp4");
  // Starts paused at 1.0 s, so the picture and the time text don't depend on how fast the test
  // runs.
  player().start(false, 1.0);
  ASSERT_TRUE(tick_until([&] { return player().session()->frame_shown.load(); }));
  ui.layout();
  // This tick works with the sizes of the layout before it, and the layout after it settles what
  // the tick changed before painting.
  ClipPlayerView::tick(ui, state());
  ui.layout();
  const auto* data = ui.node(state().picture)->kind.get<dori_ui::node::ImageViewData>();
  const auto argb = data->image->to_argb();
  ASSERT_EQ(argb.size(), 64u * 36u);
  // The image keeps the clip's own 64 x 36 pixels whatever size it is shown at; row 18, column 32
  // is index 1184, the middle.
  const std::uint32_t middle = argb[18 * 64 + 32];
  // Takes the colour apart from its lowest byte up, blue, green, red, which is the byte order
  // frame_index reads.
  const std::uint8_t bgra[4] = {static_cast<std::uint8_t>(middle), static_cast<std::uint8_t>(middle >> 8),
                                static_cast<std::uint8_t>(middle >> 16), 255};
  // The clip has thirty frames a second, so 1.0 s is frame 30 counted from zero.
  EXPECT_EQ(fixture::frame_index(bgra), 30);
  EXPECT_EQ(ui.text(state().time_label), "0:01 / 0:02");
  EXPECT_EQ(graphic_outline(state().play_button), icon_outline("play"));
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui, window)->snapshot(), "clip_player_paused"));
}

}  // namespace
}  // namespace dori_launcher::screens::media::player_view
