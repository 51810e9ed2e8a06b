// The pet sprite-sheet player on a headless Ui: the still picture, playing
// while the view is in a window, the frame from the wall clock and its
// steps, the four-entry sheet cache, the large sheet of big pictures, a
// stop during the load, and what the views leave behind: no frame timer of
// a view gone, no second fetch of a file on its way, no thread per picture,
// and no step or pulse while the view is off screen.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::store::art {
namespace {

using dori_ui::image::Image;
using dori_ui::node::NodeId;
using dori_ui::node::Viewport;
using dori_ui::ui::Ui;

// A sheet of 8 x 6 frames of `frame` pixels, frame f filled with the colour f.
Image numbered_sheet(int frame) {
  const int w = 8 * frame;
  const int h = 6 * frame;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y * w + x)] = 0xFF000000u | static_cast<std::uint32_t>((y / frame) * 8 + x / frame);
  }
  return *Image::from_argb(w, h, pixels);
}

Image pixel(std::uint32_t argb) { return *Image::from_argb(1, 1, {&argb, 1}); }

// Sheets and stills made here; records what was asked. A file named
// "missing" is not there; while `held` the sheet loads wait.
class Sheets final : public Producer {
 public:
  std::optional<Image> render_card(const std::string&, int, int) override { return std::nullopt; }
  std::optional<Image> pet_sheet(const std::string& sheet, int frame) override {
    {
      std::unique_lock lock(mutex);
      loads.push_back(sheet + "@" + std::to_string(frame));
      released.wait(lock, [&] { return !held; });
    }
    if (sheet == "missing") return std::nullopt;
    return numbered_sheet(frame);
  }
  void fetch_ahead(const std::string& sheet) override {
    std::unique_lock lock(mutex);
    ++fetched[sheet];
    released.wait(lock, [&] { return !held_ahead; });
  }
  std::optional<Image> pet_preview(const std::string& preview, double) override {
    if (preview == "missing") return std::nullopt;
    return pixel(0xFF336699u);
  }
  void release() {
    {
      const std::lock_guard lock(mutex);
      held = false;
      held_ahead = false;
    }
    released.notify_all();
  }
  std::vector<std::string> asked() {
    const std::lock_guard lock(mutex);
    return loads;
  }
  int fetches(const std::string& sheet) {
    const std::lock_guard lock(mutex);
    return fetched[sheet];
  }

  std::mutex mutex;
  std::condition_variable released;
  std::vector<std::string> loads;
  std::map<std::string, int> fetched;
  bool held = false;
  bool held_ahead = false;
};

struct SheetWorld {
  dori::testsupport::FakeClock clock;
  Ui ui;
  std::shared_ptr<Sheets> sheets = std::make_shared<Sheets>();
  NodeId root = ui.stack_pane({});

  SheetWorld() {
    forget_cached_sheets();
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1'700'000'000'000)));
    dori_ui::testing::add_window(ui, root);
  }
  ~SheetWorld() {
    sheets->release();
    forget_cached_sheets();
  }

  PetSheet picture(const std::string& pet, double size, std::optional<std::string> preview = std::string("still"),
                   std::optional<std::string> sheet = std::string("walk")) {
    return PetSheet::of(ui, sheets, pet, preview, sheet, size, true);
  }
  void show(const PetSheet& p) { ui.insert_child(root, Ui::kEnd, p.view); }
  const dori_ui::node::ImageViewData* image(const PetSheet& p) {
    const dori_ui::node::Node* n = ui.node(p.view);
    return n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  }
  bool playing_sheet(const PetSheet& p) {
    return pump([&] { return image(p)->viewport.has_value(); });
  }
  template <class P>
  bool pump(P done) {
    return launcher_test::pump_until(ui, done);
  }
  std::size_t timers_in_use() {
    std::size_t n = 0;
    for (const auto& t : ui.frame_timers()) n += t.slot != dori_ui::anim::kTimerFree ? 1 : 0;
    return n;
  }
  const dori_ui::anim::FrameTimer& timer(const PetSheet& p) { return ui.frame_timers().at(*p.state->timer); }
  void step(const PetSheet& p, std::uint64_t now_ns) { (*timer(p).handler)(ui, now_ns); }
  void set_wall_ms(std::int64_t ms) { clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(ms))); }
};

TEST(PetSheetFrames, TheFrameOfTheWallClock) {
  const Image sheet = numbered_sheet(10);
  const struct {
    std::int64_t ms;
    Viewport frame;
  } cases[] = {{0, {0, 0, 10, 10}},        {62, {0, 0, 10, 10}},      {63, {10, 0, 10, 10}},
               {500, {0, 10, 10, 10}},     {2999, {70, 50, 10, 10}}, {3000, {0, 0, 10, 10}},
               {3000 + 62 * 11, {20, 10, 10, 10}}};
  for (const auto& c : cases) EXPECT_EQ(sheet_frame(sheet, c.ms), c.frame) << c.ms;
}

TEST(PetSheetPlayer, StillUntilShownThenTheSheetAtTheFrameOfNow) {
  SheetWorld w;
  const PetSheet p = w.picture("fox", 120);
  EXPECT_EQ(p.key, "fox@176");
  EXPECT_TRUE(w.ui.node(p.view)->mouse_transparent);
  ASSERT_TRUE(w.pump([&] { return w.image(p)->image.has_value(); })) << "the still picture";
  EXPECT_EQ(w.image(p)->image->width(), 1);
  EXPECT_FALSE(w.image(p)->viewport);
  EXPECT_TRUE(w.sheets->asked().empty()) << "no sheet before it is shown";
  ASSERT_TRUE(w.pump([&] { return w.sheets->fetches("walk") == 1; })) << "the sheet's file brought in ahead";

  // At 1 700 000 000 000 ms: frame 27 200 000 000 mod 48 = 32, row 4 of column 0.
  w.show(p);
  ASSERT_TRUE(w.playing_sheet(p));
  EXPECT_EQ(w.sheets->asked(), std::vector<std::string>{"walk@176"});
  EXPECT_EQ(w.image(p)->image->width(), 8 * 176);
  EXPECT_EQ(w.image(p)->viewport, (Viewport{0, 4 * 176, 176, 176}));
  EXPECT_TRUE(w.ui.has_class(p.view, "sheet-playing"));
  ASSERT_TRUE(p.state->timer);
  EXPECT_TRUE(w.timer(p).active);

  // Taken out of the window: the still picture again, the timer paused.
  w.ui.detach(p.view);
  EXPECT_EQ(w.image(p)->image->width(), 1);
  EXPECT_FALSE(w.image(p)->viewport);
  EXPECT_FALSE(w.timer(p).active);
  EXPECT_FALSE(w.ui.has_class(p.view, "sheet-playing"));

  // Back in: from the cache at once, no second load.
  w.show(p);
  EXPECT_EQ(w.image(p)->image->width(), 8 * 176);
  EXPECT_EQ(w.sheets->asked().size(), 1u);
}

TEST(PetSheetPlayer, OneStepPer62AndAHalfMillisecondsAndNoneOutsideAWindow) {
  SheetWorld w;
  const PetSheet p = w.picture("fox", 100);
  w.show(p);
  ASSERT_TRUE(w.playing_sheet(p));
  const double f = 150;
  w.set_wall_ms(0);
  const struct {
    std::uint64_t now_ms_x10;  // the pulse's time, tenths of a ms
    std::int64_t wall_ms;
    Viewport shown;
  } steps[] = {{100, 63, {0, 0, f, f}},           // 10 ms: too soon, frame 0 stays
               {625, 63, {f, 0, f, f}},           // 62.5 ms: frame 1
               {1000, 130, {f, 0, f, f}},         // 37.5 ms later: too soon
               {1250, 130, {2 * f, 0, f, f}},     // 62.5 ms after the last
               {1300, 1000, {2 * f, 0, f, f}}};
  w.ui.set_viewport(p.view, Viewport{0, 0, f, f});
  for (const auto& s : steps) {
    w.set_wall_ms(s.wall_ms);
    w.step(p, s.now_ms_x10 * 100'000);
    EXPECT_EQ(w.image(p)->viewport, s.shown) << s.now_ms_x10;
  }
  // Still playing but out of any window: the frame stays.
  w.ui.windows().clear();
  w.set_wall_ms(2000);
  w.step(p, 900'000'000);
  EXPECT_EQ(w.image(p)->viewport, (Viewport{2 * f, 0, f, f}));
}

// Scrolled out of its pane's view the sheet keeps its frame and its timer
// asks for no pulse; scrolled back it steps again.
TEST(PetSheetPlayer, OffScreenTheFrameStaysAndNoPulseIsAskedFor) {
  SheetWorld w;
  w.ui.windows()[0].width = 300;
  w.ui.windows()[0].height = 200;
  const PetSheet p = w.picture("fox", 100);
  const NodeId spacer = w.ui.region();
  w.ui.set_pref_size(spacer, 100, 1000);
  const NodeId scroll = w.ui.scroll_pane(w.ui.vbox({spacer, p.view}, 0));
  w.ui.insert_child(w.root, Ui::kEnd, scroll);
  w.ui.layout();
  ASSERT_TRUE(w.playing_sheet(p));
  const double f = 150;
  w.set_wall_ms(0);
  w.ui.set_viewport(p.view, Viewport{0, 0, f, f});

  w.set_wall_ms(63);
  w.step(p, 62'500'000);
  EXPECT_EQ(w.image(p)->viewport, (Viewport{0, 0, f, f})) << "out of view the frame stays";
  EXPECT_TRUE(w.timer(p).idle);
  EXPECT_TRUE(w.timer(p).active) << "still playing";
  EXPECT_FALSE(dori_ui::anim::pulse(w.ui, true)) << "nothing else runs: the loop may sleep";
  EXPECT_FALSE(w.ui.pulse_wake_delay());

  w.ui.set_vvalue(scroll, 1);
  w.ui.layout();
  w.step(p, 125'000'000);
  EXPECT_EQ(w.image(p)->viewport, (Viewport{f, 0, f, f})) << "in view it steps again";
  EXPECT_FALSE(w.timer(p).idle);

  // Hidden, it stays too.
  w.ui.set_visible(p.view, false);
  w.set_wall_ms(130);
  w.step(p, 250'000'000);
  EXPECT_EQ(w.image(p)->viewport, (Viewport{f, 0, f, f}));
  EXPECT_TRUE(w.timer(p).idle);
}

TEST(PetSheetPlayer, TwoPicturesOfOnePetShareTheEntryAndTheFrame) {
  SheetWorld w;
  const PetSheet a = w.picture("fox", 200);
  const PetSheet b = w.picture("fox", 200);
  w.show(a);
  ASSERT_TRUE(w.playing_sheet(a));
  w.show(b);
  EXPECT_TRUE(w.image(b)->viewport) << "from the cache at once";
  EXPECT_EQ(w.image(a)->viewport, w.image(b)->viewport);
  EXPECT_EQ(w.image(a)->image, w.image(b)->image) << "one picture";
  EXPECT_EQ(cached_sheet_keys(), std::vector<std::string>{"fox@176"});
  EXPECT_EQ(w.sheets->asked().size(), 1u);
}

TEST(PetSheetPlayer, TheFifthSheetEvictsTheLeastRecentlyUsed) {
  SheetWorld w;
  std::vector<PetSheet> shown;
  for (const char* pet : {"a", "b", "c", "d"}) {
    shown.push_back(w.picture(pet, 100));
    w.show(shown.back());
    ASSERT_TRUE(w.playing_sheet(shown.back()));
  }
  // "a" used again: "b" is now the oldest.
  w.ui.detach(shown[0].view);
  w.show(shown[0]);
  EXPECT_EQ(cached_sheet_keys(), (std::vector<std::string>{"b@150", "c@150", "d@150", "a@150"}));
  shown.push_back(w.picture("e", 100));
  w.show(shown.back());
  ASSERT_TRUE(w.playing_sheet(shown.back()));
  EXPECT_EQ(cached_sheet_keys(), (std::vector<std::string>{"c@150", "d@150", "a@150", "e@150"}));
  // "b" shown again loads its sheet again.
  w.ui.detach(shown[1].view);
  const std::size_t loads = w.sheets->asked().size();
  w.show(shown[1]);
  ASSERT_TRUE(w.pump([&] { return w.sheets->asked().size() == loads + 1; }));
}

TEST(PetSheetPlayer, TheLargeSheetOnlyForPicturesOfFramesAbove176) {
  const struct {
    double size;
    const char* loaded;
  } cases[] = {{400, "walk_hd@352"}, {300, "walk_hd@352"}, {200, "walk@176"}};
  for (const auto& c : cases) {
    SheetWorld w;
    const PetSheet p = pet_sheet_async(w.picture("fox", c.size), std::string("walk_hd"));
    EXPECT_TRUE(w.pump([&] { return w.sheets->fetches("walk_hd") == (c.size >= 300 ? 1 : 0) &&
                                    w.sheets->fetches("walk") == 1; }))
        << c.size;
    w.show(p);
    ASSERT_TRUE(w.playing_sheet(p)) << c.size;
    EXPECT_EQ(w.sheets->asked(), std::vector<std::string>{c.loaded}) << c.size;
  }
  // Without a large sheet a big picture keeps its own.
  SheetWorld w;
  const PetSheet p = pet_sheet_async(w.picture("fox", 400), std::nullopt);
  w.show(p);
  ASSERT_TRUE(w.playing_sheet(p));
  EXPECT_EQ(w.sheets->asked(), std::vector<std::string>{"walk@352"});
}

TEST(PetSheetPlayer, WithoutASheetOrWithAMissingOneTheStillPictureStays) {
  for (const std::optional<std::string>& sheet : {std::optional<std::string>(), std::optional<std::string>("missing")}) {
    SheetWorld w;
    const PetSheet p = pet_sheet_async(w.picture("fox", 400, std::string("still"), sheet), std::nullopt);
    w.show(p);
    ASSERT_TRUE(w.pump([&] { return w.image(p)->image.has_value() && w.sheets->asked().size() == (sheet ? 1u : 0u); }));
    EXPECT_EQ(w.image(p)->image->width(), 1) << "the still picture";
    EXPECT_FALSE(w.image(p)->viewport);
    EXPECT_FALSE(p.state->timer);
    EXPECT_TRUE(cached_sheet_keys().empty());
  }
}

TEST(PetSheetPlayer, StoppedDuringTheLoadTheSheetIsCachedButNotStarted) {
  SheetWorld w;
  w.sheets->held = true;
  const PetSheet p = w.picture("fox", 100);
  w.show(p);
  ASSERT_TRUE(w.pump([&] { return w.sheets->asked().size() == 1; }));
  w.ui.detach(p.view);
  w.sheets->release();
  ASSERT_TRUE(w.pump([&] { return !cached_sheet_keys().empty(); }));
  EXPECT_EQ(cached_sheet_keys(), std::vector<std::string>{"fox@150"});
  EXPECT_FALSE(p.state->timer) << "not started";
  EXPECT_FALSE(w.image(p)->viewport);
}

TEST(PetSheetPlayer, AViewGoneTakesItsFrameTimerWithItPlayingOrStopped) {
  SheetWorld w;
  const std::size_t before = w.timers_in_use();
  for (int i = 0; i < 200; ++i) {
    const PetSheet p = w.picture("fox", 100);
    w.show(p);
    ASSERT_TRUE(w.playing_sheet(p));
    if (i % 2 == 1) w.ui.detach(p.view);  // stopped: its timer paused, not running
    w.ui.destroy(p.view);
    w.ui.run_posted_tasks();
    ASSERT_EQ(w.timers_in_use(), before) << i;
  }
  EXPECT_LE(w.ui.frame_timers().size(), before + 1);
}

TEST(PetSheetPlayer, AFileOnItsWayIsNotFetchedTwiceAndAHundredPicturesStartNoHundredThreads) {
  SheetWorld w;
  w.sheets->held_ahead = true;
  std::vector<PetSheet> grid;
  for (int i = 0; i < 100; ++i) grid.push_back(w.picture("pet" + std::to_string(i % 10), 170));
  ASSERT_TRUE(w.pump([&] { return w.sheets->fetches("walk") == 1; }));
  EXPECT_LE(picture_pool().threads(), picture_pool().max_threads());
  EXPECT_EQ(picture_pool().max_threads(), 4u);
  w.sheets->release();
  ASSERT_TRUE(w.pump([&] { return w.image(grid.back())->image.has_value(); }));
  EXPECT_EQ(w.sheets->fetches("walk"), 1) << "the ninety-nine others found it on its way";
  // Once there, a new picture brings it in again (a cheap look at the
  // cache). The worker takes the file off its list just after the fetch
  // returns, so a picture asked for in between still finds it on its way:
  // new pictures are asked for until one fetches.
  std::vector<PetSheet> later;
  EXPECT_TRUE(w.pump([&] {
    if (w.sheets->fetches("walk") < 2) later.push_back(w.picture("late", 170));
    return w.sheets->fetches("walk") == 2;
  }));
}

}  // namespace
}  // namespace dori_launcher::screens::store::art
