// The Clips page in the started shell over a real temporary home: the
// toolbar and the load, the filter, the cards and their thumbnails (two
// decodes at a time, the cache), the screenshot viewer with its keys and
// actions, and the pictures of the grid, the viewer and a recap card
// (DORI_UPDATE_GOLDEN=1 writes them anew).

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/key_press.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori::testsupport::write_file;
using dori_ui::node::NodeId;

constexpr std::int64_t kBase = 1'741'340'460'000;  // 7 Mar 2025, 09:41 UTC

// Sets the access and modification times alike, so that the order of the files on the page doesn't
// depend on when the test wrote them. 1500 ms become 1 s and 500,000,000 ns. The time must not be
// negative, as the remainder would then be no valid nanosecond value.
void set_time(const fs::path& path, std::int64_t millis) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(millis / 1000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((millis % 1000) * 1'000'000);
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A PNG of width x height in two colours, split at the middle.
std::string picture(std::uint32_t width, std::uint32_t height, std::uint32_t left, std::uint32_t right) {
  // Row by row, so pixel (x, y) is at y * width + x. With an odd width the right half is the wider
  // one.
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) argb[y * width + x] = x < width / 2 ? left : right;
  }
  const auto png = dori_canvas::codec::encode_png(width, height, argb);
  EXPECT_TRUE(png);
  return std::string(png->begin(), png->end());
}

dori_core::instance::Instance profile(const std::string& id, const std::string& name, std::int64_t created) {
  dori_core::instance::Instance p;
  p.id = id;
  p.name = name;
  p.created_at_epoch_millis = created;
  return p;
}

// The endless animations that run on nodes of the subtree.
std::size_t endless_under(dori_ui::ui::Ui& ui, NodeId root) {
  namespace anim = dori_ui::anim;
  // Walks up through the parents; the root itself counts as inside. A node that no longer exists
  // ends the walk, so an animation left on a removed node is not counted.
  const auto inside = [&ui, root](NodeId n) {
    for (std::optional<NodeId> at = n; at && ui.node(*at); at = ui.node(*at)->parent) {
      if (*at == root) return true;
    }
    return false;
  };
  std::size_t n = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const anim::Animation* a = ui.animation(i);
    // A negative cycle count marks an animation without end. Paused and stopped ones are skipped,
    // since only running ones ask for frames.
    if (!a || a->cycle_count >= 0 || a->state != anim::State::Running) continue;
    // The resolved key frames are preferred when there are any, otherwise the declared ones are
    // used.
    const std::vector<anim::KeyFrame> frames = a->resolved ? *a->resolved : a->key_frames;
    bool here = false;
    for (const anim::KeyFrame& frame : frames) {
      for (const anim::KeyValue& value : frame.values) here = here || (value.target.is_node() && inside(value.target.node));
    }
    // Adds at most one for each animation, however many of its values aim into the subtree.
    n += here;
  }
  return n;
}

// Runs the page in the shell over files in a temporary home. Tests write their files before they
// open the page, since it lists the folders on opening and on Refresh only. After that,
// shows_cards() waits for the list, and the lookups below page() and grid() read what is on
// screen.
class ClipsPage : public ::testing::Test {
 protected:
  ClipsPage() {
    // Two profiles share a name on purpose: the filter goes by name and has to gather the files of
    // both.
    w_.add_profile(profile("one", "Survival", 100));
    w_.add_profile(profile("two", "Survival", 200));
    w_.add_profile(profile("three", "Skyblock", 300));
    // Makes the page look for screenshots in each profile's own folder, where folder() puts them.
    // It has to be written before the page opens.
    write_file(w_.data_dir() / "config" / "screenshots.json", R"({"folder": "instance"})");
  }
  // The probe is set outside the fixture and may refer to a test's local variables, so it must not
  // stay set for the next test.
  ~ClipsPage() override { set_decode_probe(nullptr); }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  fs::path folder(const std::string& id, const char* kind) {
    return dori_core::instance::dir(w_.data_dir(), id) / kind;
  }
  // The time is set after the write, because writing would move it to now.
  void file(const fs::path& path, const std::string& bytes, std::int64_t time) {
    write_file(path, bytes);
    set_time(path, time);
  }
  // That many clips in one profile, a second apart, each with the picture.
  void clips_with(int count, const std::string& jpg) {
    const fs::path clips = folder("one", "dori-clips");
    for (int i = 0; i < count; ++i) {
      const std::string n = "clip" + std::to_string(i);
      // A higher number is an older file, so clip0 is the first card and the last number the last
      // card.
      file(clips / (n + ".avi"), "x", kBase - i * 1000);
      file(clips / (n + ".jpg"), jpg, kBase);
    }
  }
  // The three clips and two screenshots of the pictured page.
  void usual_files() {
    // The set covers the naming rules: endings in odd case, a picture named after the full file
    // name (a.AVI.jpg) or after the stem (match.jpg), and a clip without any. c.tmp.mp4 is the
    // newest of all and would come first if it were listed, but the tests expect three clips
    // without it.
    const fs::path clips = folder("one", "dori-clips");
    file(clips / "a.AVI", "x", kBase + 5000);
    file(clips / "a.AVI.jpg", picture(160, 90, 0xff3a6ea5, 0xff1d2b3a), kBase);
    file(clips / "b.Mp4", "x", kBase + 4000);
    file(clips / "c.tmp.mp4", "x", kBase + 9000);
    file(clips / "match.avi", "x", kBase + 3000);
    file(clips / "match.jpg", picture(160, 90, 0xff6a3d2a, 0xffd7262d), kBase);
    file(clips / "match.json", R"({"seconds": 29.6, "recap": {"outcome": "WON", "opponent": "Steve"}})", kBase);
    file(folder("two", "screenshots") / "shot.PNG", picture(320, 180, 0xff2f7d4f, 0xffe0c060), kBase + 2000);
    // Not expected on the page: the tests count two screenshots, and the one called "shot" is 320
    // wide, which is the PNG.
    file(folder("one", "screenshots") / "shot.jpeg", picture(32, 18, 0xff000000, 0xffffffff), kBase + 2000);
    file(folder("three", "screenshots") / "sky.png", picture(300, 200, 0xff5aa9ff, 0xffbca6ff), kBase + 1000);
  }

  void open() {
    w_.app->navigate(ui(), "clips");
    settle();
  }
  void settle() {
    // The old page must have left first, or the lookups could meet nodes of both pages.
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    ASSERT_TRUE(w_.settle_motion());
  }
  NodeId page() {
    const auto pages = ui().lookup_all(w_.handles.content_host, ".clips-page");
    // Gives a default id while the page isn't there, so a wait can ask without failing. grid()
    // takes the front of its list and needs an open page.
    return pages.empty() ? NodeId{} : pages.front();
  }
  NodeId grid() { return ui().lookup_all(page(), ".clips-grid").front(); }
  NodeId first(const std::string& selector) {
    const auto found = ui().lookup_all(page(), selector);
    EXPECT_FALSE(found.empty()) << selector;
    return found.empty() ? NodeId{} : found.front();
  }
  std::string hint() { return ui().text(first(".settings-row-hint")); }
  std::vector<NodeId> cards() { return ui().lookup_all(grid(), ".clip-card"); }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const NodeId n : ui().lookup_all(grid(), ".news-card-title")) out.push_back(ui().text(n));
    return out;
  }
  NodeId text_node(const std::string& text) {
    const auto found = w_.find_text(page(), text);
    EXPECT_TRUE(found) << text;
    return found.value_or(NodeId{});
  }
  void press(const std::string& text) {
    ui().activate(text_node(text));
    settle();
  }
  void shows_cards(std::size_t n) {
    // The list is read on another thread and the cards are built over several frames, so the count
    // is waited for. The message shows the count reached when the wait gives up.
    ASSERT_TRUE(w_.world.pulse_until([&] { return cards().size() == n; })) << cards().size();
    settle();
  }
  void choose_profile(const std::string& name) {
    ui().set_combo_value(first(".combo-box"), name);
    settle();
  }
  void key(dori_ui::event::Key k) {
    testing::key_taken(ui(), k);
    settle();
  }
  // One for each card, including those already hidden under a picture; visibility has to be
  // checked on its own.
  std::vector<NodeId> placeholders() { return ui().lookup_all(grid(), ".skeleton-under"); }

  testing::BuiltShell w_;
};

TEST_F(ClipsPage, OpensLoadingThenShowsTheClips) {
  usual_files();
  // Ids only grow as jobs start, so an unchanged last id means that none began in between.
  const std::uint64_t jobs = widgets::completions::last_id();
  w_.app->navigate(ui(), "clips");
  // The opening frame paints the whole page: the reading's thread starts
  // at the next one.
  EXPECT_EQ(widgets::completions::last_id(), jobs) << "no job started in the opening frame";
  EXPECT_EQ(w_.app->state().borrow()->page, "clips");
  EXPECT_TRUE(w_.find_text(page(), "Clips & Screenshots"));
  const NodeId clips = text_node("Clips");
  EXPECT_TRUE(ui().node(clips)->kind.get<dori_ui::node::LabelData>()->selected);
  EXPECT_EQ(*ui().combo_value(first(".combo-box")), "All profiles");
  EXPECT_EQ(hint(), "Loading...");
  ui().layout();
  const auto tiles = ui().lookup_all(grid(), ".skeleton-card");
  ASSERT_EQ(tiles.size(), 8u);
  EXPECT_EQ(ui().node(tiles[0])->width, 232);
  EXPECT_EQ(ui().node(tiles[0])->height, 190);

  w_.world.pulse();
  EXPECT_GT(widgets::completions::last_id(), jobs) << "the reading started at the next frame";
  shows_cards(3);
  EXPECT_EQ(hint(), "3 clips - click one to open it.");
  // Newest first: 5, 4 and 3 seconds after the base time. The third title is made from the recap
  // in match.json, not from the file's name.
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "Won vs Steve"}));
  const auto badges = ui().lookup_all(grid(), ".clip-duration-badge");
  ASSERT_EQ(badges.size(), 3u);
  EXPECT_EQ(ui().text(badges[0]), "clip");
  // 29.6 seconds are rounded to 30. The first badge has no length to show and falls back to the
  // word "clip".
  EXPECT_EQ(ui().text(badges[2]), "30s");
  EXPECT_EQ(ui().lookup_all(grid(), ".clip-play-mark").size(), 3u);
  // Activating the selected toggle keeps it selected.
  press("Clips");
  EXPECT_TRUE(ui().node(clips)->kind.get<dori_ui::node::LabelData>()->selected);
  EXPECT_EQ(cards().size(), 3u);
}

TEST_F(ClipsPage, TogglesAndTheFilterReadNoDisk) {
  usual_files();
  open();
  shows_cards(3);
  // Gone from disk, the files still show until Refresh.
  fs::remove_all(folder("three", "screenshots"));
  press("Screenshots");
  // The profile filter isn't set yet, so this count includes the file that was just removed from
  // disk.
  shows_cards(2);
  EXPECT_EQ(hint(), "2 screenshots - click one to open it.");
  EXPECT_EQ(titles(), (std::vector<std::string>{"shot", "sky"}));
  EXPECT_TRUE(ui().lookup_all(grid(), ".clip-play-mark").empty()) << "a screenshot has neither mark nor badge";
  EXPECT_TRUE(ui().lookup_all(grid(), ".clip-duration-badge").empty());
  choose_profile("Skyblock");
  shows_cards(1);
  EXPECT_EQ(hint(), "1 screenshots - click one to open it.");
  // Both profiles named "Survival" are that name's.
  choose_profile("Survival");
  // Both profiles of that name are searched, and the one match is shot.PNG from the second.
  shows_cards(1);
  EXPECT_EQ(titles(), std::vector<std::string>{"shot"});
  press("Clips");
  // The filter survives the change of kind; all three clips belong to the first "Survival".
  shows_cards(3);
  choose_profile("All profiles");
  press("Screenshots");
  press("Refresh");
  // Refresh reads the folders again, and the removed screenshot is finally gone.
  shows_cards(1);
  EXPECT_EQ(titles(), std::vector<std::string>{"shot"});
}

TEST_F(ClipsPage, EmptyTexts) {
  open();
  // Waiting for zero cards would be met at once while the page still loads, so the hint is what is
  // waited for.
  ASSERT_TRUE(w_.world.pulse_until([&] { return hint() != "Loading..."; }));
  EXPECT_EQ(hint(),
            "No clips yet. Turn on the Clips module in-game (R-Shift > Quality of Life) and press F8 to save the last "
            "30 seconds, or let Fight Recap save your won fights automatically.");
  press("Screenshots");
  EXPECT_EQ(hint(), "No screenshots yet - press F2 in-game.");
  EXPECT_TRUE(cards().empty());
}

// Twenty cards start twenty decodes, two at a time; the pictures are kept,
// so Clips -> Screenshots -> Clips decodes nothing again.
TEST_F(ClipsPage, ThumbnailsTwoAtATimeAndCached) {
  const fs::path clips = folder("one", "dori-clips");
  for (int i = 0; i < 20; ++i) {
    const std::string n = "clip" + std::to_string(i);
    file(clips / (n + ".avi"), "x", kBase - i * 1000);
    file(clips / (n + ".jpg"), picture(100, 50, 0xff204060, 0xff806040), kBase);
  }
  // Older than the other twenty, so it is the last card, at index 20. It has no picture beside it
  // and must start no decode.
  file(clips / "bare.avi", "x", kBase - 30'000);
  std::mutex lock;
  std::condition_variable changed;
  int inside = 0;
  bool released = false;
  std::atomic<int> decodes{0};
  // Every decode stops in here until the test lets it go, so the number that get in at once can be
  // read at leisure. The total is atomic because it is raised before the lock is taken; the other
  // two variables are guarded by the lock.
  set_decode_probe([&] {
    ++decodes;
    std::unique_lock held(lock);
    ++inside;
    changed.notify_all();
    changed.wait(held, [&] { return released; });
    --inside;
  });
  // The highest count is kept across tests, so it has to start from zero here.
  reset_decode_count();
  const std::size_t threads_before = dori::testsupport::thread_count();
  // The decodes wait for the probe: the page is not settled before that.
  w_.app->navigate(ui(), "clips");
  // All cards appear while the decodes are still held, which shows that building the grid doesn't
  // wait for pictures.
  ASSERT_TRUE(w_.world.pulse_until([&] { return cards().size() == 21; }));
  // The cards ask for their pictures as the pulses find them near the view.
  ASSERT_TRUE(w_.world.pulse_until([&] {
    const std::lock_guard held(lock);
    return inside == 2;
  })) << "two thumbnails never decoded at once";
  {
    const std::lock_guard held(lock);
    // Two threads read the thumbnails in turn, not a thread each waiting for
    // a permit (the page's list reader may not have ended yet).
    EXPECT_LE(dori::testsupport::thread_count(), threads_before + 3);
    // Changed under the lock, so that a decode just about to wait can't miss it.
    released = true;
    changed.notify_all();
  }
  // The total is raised when a decode starts, so reaching 20 isn't enough; none may still be
  // running.
  ASSERT_TRUE(w_.world.pulse_until([&] { return decodes == 20 && decode_count().running == 0; }));
  settle();
  EXPECT_EQ(decode_count().most, 2);

  const auto views = ui().lookup_all(grid(), "ImageView");
  ASSERT_EQ(views.size(), 21u);
  const auto* shown = ui().node(views[0])->kind.get<dori_ui::node::ImageViewData>();
  ASSERT_TRUE(shown && shown->image);
  // Pictures are kept in device pixels. 100 x 50 goes into 232 x 130 by the smaller factor, 2.32
  // rather than 2.6, which gives 232 x 116 before the window's scale.
  const double scale = ui().window_scale(grid());
  EXPECT_EQ(shown->image->width(), 232 * scale) << "fitted into the tile, 232 x 130 at the window's scale";
  EXPECT_EQ(shown->image->height(), 116 * scale);
  const auto under = placeholders();
  ASSERT_EQ(under.size(), 21u);
  EXPECT_FALSE(ui().node(under[0])->visible) << "faded out and hidden";
  EXPECT_TRUE(ui().node(under[20])->visible) << "a clip without its .jpg keeps its placeholder";
  EXPECT_FALSE(ui().node(views[20])->kind.get<dori_ui::node::ImageViewData>()->image);
  EXPECT_EQ(endless_under(ui(), grid()), 1u) << "only the placeholder still shown breathes";

  press("Screenshots");
  press("Clips");
  shows_cards(21);
  // The probe runs for real decodes only, so an unchanged total means that all twenty pictures
  // were reused.
  EXPECT_EQ(decodes, 20) << "every picture came from the cache";
  const auto again = ui().lookup_all(grid(), "ImageView");
  EXPECT_TRUE(ui().node(again[3])->kind.get<dori_ui::node::ImageViewData>()->image);
}

// Three hundred clips with pictures: the figures of the closing note (the
// first frame with the placeholders, the longest frame while the cards come
// in, the time until the pictures near the view show, the cache) and a
// still grid that asks for no frames.
TEST_F(ClipsPage, ThreeHundredCards) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // The page is opened without files first, as a figure to hold the full page against. Going home
  // in between makes the second visit build a new page.
  const auto empty_begun = Clock::now();
  w_.app->navigate(ui(), "clips");
  w_.world.pulse();
  const double empty_frame = ms(Clock::now() - empty_begun);
  settle();
  w_.app->navigate(ui(), "home");
  settle();
  clips_with(300, picture(320, 180, 0xff204060, 0xff806040));
  const auto begun = Clock::now();
  w_.app->navigate(ui(), "clips");
  w_.world.pulse();
  const double first_frame = ms(Clock::now() - begun);
  double longest = 0;
  const auto pictured = [&] {
    std::size_t n = 0;
    for (const NodeId v : ui().lookup_all(grid(), "ImageView")) n += ui().node(v)->kind.get<dori_ui::node::ImageViewData>()->image.has_value();
    return n;
  };
  // The condition runs and times a pulse of its own each time it is asked, which is how the
  // longest frame is found.
  ASSERT_TRUE(w_.world.pulse_until([&] {
    const auto at = Clock::now();
    w_.world.pulse();
    longest = std::max(longest, ms(Clock::now() - at));
    // At least one picture is required, since no decode is running before the first one starts
    // either.
    return cards().size() == 300 && pictured() > 0 && decode_count().running == 0;
  }));
  const double all_shown = ms(Clock::now() - begun);
  settle();
  // The times are printed and not checked, as they depend on the machine. What is checked is the
  // size of the cache and that the grid is still.
  std::printf("empty page: first frame %.1f ms\n", empty_frame);
  std::printf("300 clips with pictures: first frame %.1f ms, longest frame while the cards came %.1f ms, the "
              "%zu pictures near the view shown after %.0f ms; thumbnail cache %zu pictures, %.1f MiB\n",
              first_frame, longest, pictured(), all_shown, thumbnail_cache_use().pictures,
              static_cast<double>(thumbnail_cache_use().bytes) / (1 << 20));
  EXPECT_LE(thumbnail_cache_use().bytes, kThumbnailCacheBytes);
  EXPECT_EQ(endless_under(ui(), grid()), 0u) << "no placeholder breathes, under its picture or far from the view";
}

// Five hundred clips: only the cards near the view decode their pictures;
// a scroll to the end decodes the last ones and lets the first ones go.
TEST_F(ClipsPage, FiveHundredClipsDecodeOnlyWhatIsNearTheView) {
  clips_with(500, picture(320, 180, 0xff204060, 0xff806040));
  std::atomic<int> decodes{0};
  set_decode_probe([&] { ++decodes; });
  w_.app->navigate(ui(), "clips");
  // One entry for each card in the grid's order, so front() is the newest clip and back() the
  // oldest.
  const auto pictures = [&] {
    std::vector<bool> out;
    for (const NodeId v : ui().lookup_all(grid(), "ImageView")) {
      out.push_back(ui().node(v)->kind.get<dori_ui::node::ImageViewData>()->image.has_value());
    }
    return out;
  };
  ASSERT_TRUE(w_.world.pulse_until([&] {
    return cards().size() == 500 && decode_count().running == 0 && pictures().front();
  }));
  settle();
  const int first = decodes;
  // A range instead of a fixed number, because how many cards lie near the view depends on the
  // layout.
  EXPECT_GE(first, 4);
  EXPECT_LE(first, 120) << "the cards within a view's height of it, not 500";
  EXPECT_FALSE(pictures().back());

  const NodeId pane = ui().lookup_all(page(), "ScrollPane").at(0);
  // An offset far past the end, which brings the last cards into view whatever the height of the
  // grid.
  widgets::apply_scroll_offset(ui(), pane, {1e6, 0});
  ASSERT_TRUE(w_.world.pulse_until([&] { return decode_count().running == 0 && pictures().back(); }));
  settle();
  EXPECT_FALSE(pictures().front()) << "far above the view: let go";
  // Room for a second view's worth of decodes and a little more. With 40 at first, up to 100 in
  // total would pass, far from the 500 of a grid that decodes everything it scrolls over.
  EXPECT_LE(decodes, 2 * first + 20);
  // The counter is a local variable, while the page lives in the fixture and is destroyed later.
  set_decode_probe(nullptr);
}

// The cards out of sight wait while the page enters (each frame of the
// entrance paints the whole window): with a fade over the grid's pane that
// lasts, the grid stops growing once its last card is past the view's
// bottom, and the rest come once the page stands. A folder whose cards all
// fit in sight gets every card while the page enters.
TEST_F(ClipsPage, TheCardsOutOfSightWaitWhileThePageEnters) {
  struct Case {
    int clips;
    bool held;
  };
  // The second round writes its first six clips over those of the first round, so the folder holds
  // exactly 200.
  for (const Case c : {Case{6, false}, Case{200, true}}) {
    SCOPED_TRACE(c.clips);
    clips_with(c.clips, picture(64, 36, 0xff204060, 0xff806040));
    // The held grid is built on a clock on which each reading is 3 ms
    // later, as on a slow machine: a quick one builds every card in the
    // page's first frame, before any is out of sight.
    std::optional<dori::testsupport::SteppingClock> slow;
    if (c.held) slow.emplace(std::chrono::milliseconds(3));
    w_.app->navigate(ui(), "clips");
    const NodeId pane = ui().lookup_all(page(), "ScrollPane").at(0);
    // Stands in for the page's entrance. It runs to full opacity, so the cards stay visible, and
    // is long enough to end only when the test stops it.
    const std::size_t entering = ui().fade(pane, std::nullopt, 1.0, 600'000);
    ui().play(entering);
    const auto built = [&] { return cards().size(); };
    const auto last_out_of_sight = [&] {
      // Without the check for zero, cards().back() would read from an empty list before the first
      // card exists.
      return built() > 0 && !dori_ui::render_gate::node_in_view(ui(), cards().back());
    };
    if (c.held) {
      ASSERT_TRUE(w_.world.pulse_until(last_out_of_sight));
      const std::size_t held = built();
      EXPECT_LT(held, static_cast<std::size_t>(c.clips));
      w_.world.pulses(5);
      EXPECT_EQ(built(), held) << "no card out of sight built while the page enters";
    } else {
      ASSERT_TRUE(w_.world.pulse_until([&] { return built() == static_cast<std::size_t>(c.clips); }));
      // All six cards are there and the last one is in sight, so nothing was ever due to be held
      // back.
      EXPECT_FALSE(last_out_of_sight());
    }
    // Stopping the fade is what lets the remaining cards come. The slow clock goes too, so that
    // they come at normal speed.
    ui().stop_animation(entering);
    slow.reset();
    ASSERT_TRUE(w_.world.pulse_until([&] { return built() == static_cast<std::size_t>(c.clips); }));
    settle();
    ui().remove_animation(entering);
    // Leaves the page, so that the next round starts with a new grid.
    w_.app->navigate(ui(), "home");
    settle();
  }
}

TEST_F(ClipsPage, ViewerStepsThroughTheScreenshots) {
  usual_files();
  open();
  press("Screenshots");
  shows_cards(2);
  // The column and the cards are remembered by id to prove at the end that the viewer gives back
  // the same nodes, not a rebuilt grid.
  const NodeId column = ui().children(page()).front();
  const std::vector<NodeId> grid_cards = cards();
  // The date line is in local time, so the zone is fixed for the texts below.
  const dori::testsupport::ScopedEnv tz("TZ", "UTC");
  const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
  pointer.click(grid_cards[0]);
  settle();
  EXPECT_TRUE(w_.find_text(page(), "1 / 2  \u00b7  7 Mar 2025, 09:41"));
  EXPECT_TRUE(w_.find_text(page(), "shot"));
  // The picture is loaded after the viewer has opened, so it is waited for apart from the texts.
  ASSERT_TRUE(w_.world.pulse_until([&] {
    const auto views = ui().lookup_all(page(), "ImageView");
    return !views.empty() && ui().node(views[0])->kind.get<dori_ui::node::ImageViewData>()->image;
  }));
  const auto* full = ui().node(ui().lookup_all(page(), "ImageView")[0])->kind.get<dori_ui::node::ImageViewData>();
  // The file's own width; a picture from the thumbnail cache would have been fitted to the tile.
  EXPECT_EQ(full->image->width(), 320) << "full size";
  press("Next \u2192");
  // The two files are one second apart within the same minute, so the date reads the same and only
  // the position tells them apart.
  EXPECT_TRUE(w_.find_text(page(), "2 / 2  \u00b7  7 Mar 2025, 09:41"));
  press("Next \u2192");
  EXPECT_TRUE(w_.find_text(page(), "1 / 2  \u00b7  7 Mar 2025, 09:41")) << "Next on the last opens the first";
  press("\u2190 Previous");
  EXPECT_TRUE(w_.find_text(page(), "2 / 2  \u00b7  7 Mar 2025, 09:41"));
  key(dori_ui::event::key::kRight);
  EXPECT_TRUE(w_.find_text(page(), "1 / 2  \u00b7  7 Mar 2025, 09:41"));
  key(dori_ui::event::key::kLeft);
  EXPECT_TRUE(w_.find_text(page(), "2 / 2  \u00b7  7 Mar 2025, 09:41"));

  // The stage never gives the picture a negative size.
  const NodeId stage = first(".clip-stage");
  // The size is forced and the change events are fired by hand, since a layout would give the
  // stage its usual size again. What 6 x 5 leaves for the picture is below zero and has to end at
  // 0.
  ui().resize(stage, 6, 5);
  ui().fire(stage, dori_ui::event::kWidthChanged);
  ui().fire(stage, dori_ui::event::kHeightChanged);
  const auto* fit = ui().node(ui().lookup_all(stage, "ImageView")[0])->kind.get<dori_ui::node::ImageViewData>();
  EXPECT_EQ(fit->fit_width, 0);
  EXPECT_EQ(fit->fit_height, 0);

  key(dori_ui::event::key::kEscape);
  EXPECT_EQ(ui().children(page()), std::vector<NodeId>{column}) << "the same grid comes back";
  EXPECT_EQ(cards(), grid_cards);
}

TEST_F(ClipsPage, ViewerPictures) {
  usual_files();
  const dori::testsupport::ScopedEnv tz("TZ", "UTC");
  open();
  shows_cards(3);
  // The placeholder of the clip without a picture breathes: from its start.
  testing::rewind_endless(ui());
  // A pulse applies the rewound position, so the picture shows the same moment of the breathing on
  // each run.
  w_.world.pulse();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "clips_grid_clips"));
  press("Screenshots");
  shows_cards(2);
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "clips_grid_screenshots"));
  const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
  pointer.click(cards()[0]);
  settle();
  // Painted too early, the picture would show the viewer without its screenshot.
  ASSERT_TRUE(w_.world.pulse_until([&] {
    const auto views = ui().lookup_all(page(), "ImageView");
    return !views.empty() && ui().node(views[0])->kind.get<dori_ui::node::ImageViewData>()->image;
  }));
  settle();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "clips_screenshot_viewer"));
}

TEST_F(ClipsPage, RecapCardPicture) {
  // The card is built straight from the JSON, so no clip has to exist for it.
  const NodeId card = recap_card(ui(), dori_core::Json::parse(R"({"outcome": "WON", "opponent": "Steve",
      "durationMillis": 41250, "hitsDealt": 23, "attacks": 31, "hitsTaken": 9, "bestCombo": 6, "crits": 4,
      "averageReach": 2.876, "maxReach": 3.41, "damageDealt": 27, "damageTaken": 11})"));
  // Beside the stage, as the viewer places it: its own width and height.
  const NodeId holder = ui().vbox({ui().hbox({card}, 0)}, 0);
  ui().set_padding(holder, dori_ui::css::Insets{16, 16, 16, 16});
  // Puts the card below the same class as on the real page, for style rules that select by it.
  ui().add_class(holder, "clips-page");
  w_.app->set_content(ui(), holder);
  settle();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "clips_recap_card"));
}

TEST_F(ClipsPage, CopyImage) {
  usual_files();
  open();
  press("Screenshots");
  shows_cards(2);
  const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
  pointer.click(cards()[0]);
  settle();
  {
    // Without the system clipboard nothing is copied.
    const dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "1");
    press("Copy image");
    // The label would read "Copied" after a success, so an unchanged label shows that nothing was
    // copied.
    EXPECT_TRUE(w_.find_text(page(), "Copy image"));
  }
  // A file gone meanwhile gives nothing to copy.
  fs::remove(folder("two", "screenshots") / "shot.PNG");
  press("Copy image");
  EXPECT_TRUE(w_.find_text(page(), "Copy image"));
  EXPECT_FALSE(w_.find_text(page(), "Copied"));
}

TEST_F(ClipsPage, SaveACopy) {
  usual_files();
  const fs::path source = folder("one", "dori-clips") / "match.jpg";
  const dori::testsupport::TempDir out;
  ::testing::internal::CaptureStderr();
  // An empty list is what a cancelled dialog gives. It goes first, so that the count of files
  // further down covers both calls.
  save_copy_to(ui(), source, {});
  save_copy_to(ui(), source, {(out / "copy.jpg").string()});
  settle();
  // The copy isn't finished when the call returns, so the file is waited for before it is read.
  ASSERT_TRUE(w_.world.pulse_until([&] { return fs::exists(out / "copy.jpg"); }));
  settle();
  dori_core::flush_log();  // the console copies are written
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dori::testsupport::read_file(out / "copy.jpg"), dori::testsupport::read_file(source));
  EXPECT_EQ(logged.find("Export failed"), std::string::npos) << logged;
  // Counts the folder's entries: just the one copy, and no temporary file left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1) << "cancel wrote nothing";
  // With DORI_UI_HEADLESS the dialog shows nothing and nothing is copied.
  const dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "1");
  export_copy(ui(), source);
  settle();
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
}

// Adds what the delete tests share: opening the first card of a kind and answering the question
// that Delete asks.
class ClipsDelete : public ClipsPage {
 protected:
  void open_first(const char* kind) {
    open();
    press(kind);
    const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
    pointer.click(cards()[0]);
    settle();
  }
  // The OK or Cancel of the open dialog.
  void answer(const std::string& label) {
    std::optional<NodeId> button;
    // A dialog sits in a layer of the window, outside the page, so text_node() wouldn't find its
    // buttons. The first layer with the label is taken.
    for (const NodeId layer : ui().windows()[w_.handles.window].layers) {
      if (!button) button = w_.find_text(layer, label);
    }
    ASSERT_TRUE(button) << label;
    dori_ui::testing::Pointer{ui(), w_.handles.window}.click(*button);
    settle();
  }
};

TEST_F(ClipsDelete, AClipGoesWithItsSideFiles) {
  usual_files();
  const fs::path clips = folder("one", "dori-clips");
  open();
  const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
  // The third card is the oldest clip, match.avi, the one with both a picture and a JSON beside
  // it.
  pointer.click(cards()[2]);
  settle();
  press("Delete");
  const std::vector<std::string> asked = w_.texts();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Delete clip?"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "This can't be undone."), asked.end());
  // Cancel is tried first: the file stays and the viewer remains open, so Delete can be pressed
  // again.
  answer("Cancel");
  EXPECT_TRUE(fs::exists(clips / "match.avi"));
  EXPECT_TRUE(w_.find_text(page(), "Won vs Steve")) << "the viewer stays";
  press("Delete");
  answer("OK");
  shows_cards(2);
  // The side files share the stem "match" and would be left without a clip if only the .avi went.
  for (const char* gone : {"match.avi", "match.jpg", "match.json"}) EXPECT_FALSE(fs::exists(clips / gone)) << gone;
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ClipsDelete, AScreenshotLeavesItsNamesake) {
  const fs::path shots = folder("one", "screenshots");
  file(shots / "shot.png", picture(64, 36, 0xff101010, 0xff808080), kBase);
  // A second older, so shot.png is the first card and the one deleted. Both have the stem "shot",
  // which must not be enough to take the other along.
  file(shots / "shot.jpg", picture(64, 36, 0xff101010, 0xff808080), kBase - 1000);
  open_first("Screenshots");
  press("Delete");
  answer("OK");
  shows_cards(1);
  EXPECT_FALSE(fs::exists(shots / "shot.png"));
  EXPECT_TRUE(fs::exists(shots / "shot.jpg"));
}

TEST_F(ClipsDelete, AFolderThatKeepsItsFilesIsLogged) {
  // Root isn't held back by the folder's permissions, so the delete would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root removes files from a read-only folder";
  const fs::path shots = folder("one", "screenshots");
  file(shots / "kept.png", picture(64, 36, 0xff101010, 0xff808080), kBase);
  open_first("Screenshots");
  // Removing a file needs write permission on its folder, not on the file. This comes after the
  // page has been opened, and the folder can still be listed.
  fs::permissions(shots, fs::perms::owner_read | fs::perms::owner_exec);
  ::testing::internal::CaptureStderr();
  press("Delete");
  answer("OK");
  // The file is still there, so its card must be too.
  shows_cards(1);
  dori_core::flush_log();  // the console copies are written
  const std::string logged = ::testing::internal::GetCapturedStderr();
  // Given back before the checks, so the temporary home can be removed even if one of them fails.
  fs::permissions(shots, fs::perms::owner_all);
  // The system's reason follows the colon and isn't compared, as its wording varies.
  EXPECT_NE(logged.find("Couldn't delete " + (shots / "kept.png").string() + ": "), std::string::npos) << logged;
  EXPECT_TRUE(fs::exists(shots / "kept.png"));
  EXPECT_EQ(ui().children(page()).size(), 1u) << "the viewer closed";
}

// A folder in a file's place is no file to delete: logged, and a clip's
// side files stay with it.
TEST_F(ClipsDelete, AFolderInAFilesPlaceIsLogged) {
  const fs::path clips = folder("one", "dori-clips");
  // An empty folder, which std::filesystem::remove would delete without complaint; the refusal has
  // to come from a check of the kind of entry. It is listed as a clip because of its ending.
  fs::create_directories(clips / "race.avi");
  file(clips / "race.jpg", picture(64, 36, 0xff101010, 0xff808080), kBase);
  file(clips / "race.json", R"({"server": "Lobby 3"})", kBase);
  open();
  shows_cards(1);
  const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
  pointer.click(cards()[0]);
  settle();
  ::testing::internal::CaptureStderr();
  press("Delete");
  answer("OK");
  shows_cards(1);
  dori_core::flush_log();  // the console copies are written
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("Couldn't delete " + (clips / "race.avi").string() + ": "), std::string::npos) << logged;
  // The side files may go only once the clip itself is gone; otherwise the card that stays would
  // lose its picture and title.
  EXPECT_TRUE(fs::exists(clips / "race.jpg"));
  EXPECT_TRUE(fs::exists(clips / "race.json"));
  EXPECT_EQ(ui().children(page()).size(), 1u) << "the viewer closed";
  // Without a recap, the title is made from the server named in the JSON.
  EXPECT_EQ(titles(), std::vector<std::string>{"Clip on Lobby 3"});
}

TEST(ClipsViewerPlace, PositionsAndSteps) {
  // All items are equal in their fields, so only the shared pointer's address can tell them apart.
  const auto item = [] { return std::make_shared<const Item>(); };
  const std::vector<ItemPtr> list{item(), item(), item()};
  EXPECT_EQ(position_in(list, list[1]), 1u);
  EXPECT_EQ(position_in(list, item()), kNotPlaced) << "found by handle, not by its fields";
  const struct {
    std::size_t from;
    int step;
    std::size_t to;
  } cases[] = {{0, 1, 1}, {2, 1, 0}, {0, -1, 2}, {1, -1, 0}, {kNotPlaced, 1, 0}, {kNotPlaced, -1, 1}};
  for (const auto& c : cases) EXPECT_EQ(*neighbour(list, c.from, c.step), list[c.to]) << c.from << " " << c.step;
  // An empty list has no neighbour to give, and the result is empty.
  EXPECT_FALSE(neighbour({}, 0, 1));
  const std::vector<ItemPtr> one{item()};
  // A single item is its own neighbour in both directions.
  EXPECT_EQ(*neighbour(one, 0, 1), one[0]);
  EXPECT_EQ(*neighbour(one, 0, -1), one[0]);
}

}  // namespace
}  // namespace dori_launcher::screens::media::view
