/*
 * Drives the arcade card inside a test desk and checks what the launcher does around it: where the
 * card sits, who takes the pointer, when frames run, when a paint is requested and what survives a
 * launch. A key press opens the card, the frame handler steps the arcade, and events queued by the
 * arcade are pumped back to move the card between the window and Home. Tests on `Card` use a
 * recording fake, so each call can be counted; those on `RealCard` run the game library's arcade
 * through the same path. The current arcade, its tile and its factory are reached through free
 * functions, not through the desk. Frame times are made up by each test and must grow within it.
 */
#include <gtest/gtest.h>

#include "app/shell_desk.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/arcade/world_arcade.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

namespace ev = dori_ui::event;
namespace key = dori_ui::event::key;
using dori_ui::ui::Ui;
using testing::FakeArcade;

using testing::kMs;

// A desk with shortcuts to the card's nodes and its frame timer. The card has to be opened before
// `root()`, `frame()` or `paint_card()` is used, as these dereference the tile and the timer
// without a check.
struct Card : testing::ShellDesk {
  using ShellDesk::ShellDesk;
  // Returns the fake that the factory made last. Reopening a closed card gives the same object;
  // after `stop_for_launch` the next opening makes another, and the old reference lives on only if
  // the test holds the shared arcade.
  FakeArcade& open() {
    EXPECT_TRUE(taken(key::letter('w')));
    return *arcades.made;
  }
  app::NodeId root() { return *tile(); }
  // Finds the slot by its name on each call, so a test sees it vanish: null means the slot has
  // been freed, whereas a closed card keeps a slot that is merely inactive.
  dori_ui::anim::FrameTimer* timer() {
    for (auto& t : ui.frame_timers()) {
      if (std::string_view(t.name) == "dori_launcher::screens::home::arcade::frame") return &t;
    }
    return nullptr;
  }
  // Calls the handler directly, even when the timer is inactive. That lets a test pick the time to
  // the millisecond and show that a frame arriving late does no work.
  void frame(std::uint64_t now_ns) { (*timer()->handler)(ui, now_ns); }
  // The window paints the card's canvas.
  void paint_card() {
    // The canvas is the card's first child. The size of the surface does not matter here: running
    // the painter is what tells the card that its last step has been painted, which frees the next
    // step.
    const auto* canvas = ui.node(ui.children(root()).front())->kind.get<dori_ui::node::CanvasData>();
    const std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(8, 8);
    (*canvas->painter)(surface->canvas(), 8, 8);
  }
  // Opening and collapsing move the same card node between two parents, so its parent tells which
  // state it is in.
  bool over_window() { return ui.node(root())->parent == handles.window_root; }
  bool in_home() { return ui.node(root())->parent == handles.content_host; }
};

// The first `show()` of the fake records "whoosh", then expands itself, which records "open",
// hence two sounds in this order. Both steps also queue an event, and the queue must be empty once
// the key press has been handled.
TEST(ArcadeCard, WOpensTheCardOverTheWindowAndHomeMakesRoom) {
  Card d;
  FakeArcade& a = d.open();
  EXPECT_TRUE(a.state.active);
  EXPECT_TRUE(a.state.expanded);
  EXPECT_EQ(a.sounds, (std::vector<std::pair<std::string, double>>{{"whoosh", 1.0}, {"open", 1.0}}));
  EXPECT_EQ(d.arcades.setup.colours.on_accent, text_on(d.arcades.setup.colours.accent));
  EXPECT_TRUE(d.arcades.setup.scripted);
  EXPECT_TRUE(a.state.events.empty()) << "pump took the events";
  EXPECT_TRUE(d.over_window());
  EXPECT_FALSE(d.ui.node(d.root())->mouse_transparent) << "open: the card takes the pointer";
  EXPECT_TRUE(d.ui.node(d.handles.root)->mouse_transparent) << "the content ignores the pointer";
  EXPECT_TRUE(d.ui.node(d.side)->mouse_transparent) << "Home's side element";
  EXPECT_TRUE(d.ui.has_class(d.root(), "arcade"));
  ASSERT_NE(d.timer(), nullptr);
  EXPECT_TRUE(d.timer()->active);
}

TEST(ArcadeCard, MinimisingTheWindowClosesItAndTheFrameCallbackGoesOff) {
  Card d;
  FakeArcade& a = d.open();
  // One step and its paint come first, so that the step at 116 ms is not held back by an unpainted
  // picture. In that step the fake sees that it is inactive and clears `ticking`.
  d.frame(100 * kMs);
  d.paint_card();
  auto& window = d.ui.windows()[d.handles.window];
  window.minimized = true;
  d.ui.fire_with(d.handles.window, ev::kWindowMinimizedChanged);
  EXPECT_EQ(a.closes, 1);
  EXPECT_FALSE(is_active());
  EXPECT_TRUE(d.in_home()) << "collapsed back into Home";
  EXPECT_TRUE(d.ui.node(d.root())->mouse_transparent);
  EXPECT_FALSE(d.ui.node(d.side)->mouse_transparent) << "Home gets its place back";
  d.frame(116 * kMs);  // closed and no transition: ticking stops
  EXPECT_FALSE(a.state.ticking);
  d.frame(2000 * kMs);  // the reveal is long over
  EXPECT_FALSE(d.timer()->active) << "a closed arcade costs no frame work";
  window.minimized = false;
  d.ui.fire_with(d.handles.window, ev::kWindowMinimizedChanged);
  EXPECT_EQ(a.closes, 1) << "restoring does not reopen";
  EXPECT_FALSE(is_active());
  EXPECT_TRUE(d.taken(key::letter('w'))) << "W opens it again";
  EXPECT_EQ(d.arcades.count, 1) << "the same arcade";
  EXPECT_EQ(a.sounds.back(), (std::pair<std::string, double>{"open", 1.0}));
  // The second `show()` records "open" at 0.6 and then expands again, which adds "open" at 1.0.
  // The quieter sound is therefore the last but one.
  EXPECT_EQ(a.sounds[a.sounds.size() - 2], (std::pair<std::string, double>{"open", 0.6})) << "a later opening";
}

// Closed, the card keeps its place in Home's tree but takes no room there
// and draws nothing: Home is laid out as before the arcade, however often
// it opened.
TEST(ArcadeCard, AClosedArcadeLeavesHomeAsItWas) {
  Card d;
  // Takes the bounds of three Home elements once they are at rest: 90 pulses of 16 ms make 1440 ms
  // of animation time. The first call runs before any opening and gives the reference for both
  // rounds.
  const auto places = [&] {
    // Home's make-room and restore animations played to their end.
    for (int i = 0; i < 90; ++i) {
      d.clock.advance(std::chrono::milliseconds(16));
      dori_ui::anim::pulse(d.ui, true);
    }
    d.ui.layout();
    std::vector<dori_ui::ui::Bounds> at;
    for (const app::NodeId n : {d.field, d.stage, d.side}) at.push_back(d.ui.bounds_in_window(n));
    return at;
  };
  const std::vector<dori_ui::ui::Bounds> before = places();
  for (int round = 0; round < 2; ++round) {
    FakeArcade& a = d.open();
    // The rounds use 100 ms and 1100 ms, so that the card sees time move forward across the
    // reopening.
    d.frame((100 + 1000 * round) * kMs);
    EXPECT_TRUE(d.ui.node(d.root())->visible) << "open: the card shows";
    close(d.ui);
    EXPECT_EQ(a.state.active, false);
    EXPECT_TRUE(d.in_home()) << "kept in Home's tree";
    EXPECT_FALSE(d.ui.node(d.root())->visible) << round;
    // Invisible alone would still leave a gap in Home; an unmanaged node is also left out of the
    // layout, which the comparison of bounds below relies on.
    EXPECT_FALSE(d.ui.node(d.root())->managed) << round;
    const std::vector<dori_ui::ui::Bounds> after = places();
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].x, before[i].x) << round << " " << i;
      EXPECT_EQ(after[i].y, before[i].y) << round << " " << i;
      EXPECT_EQ(after[i].width, before[i].width) << round << " " << i;
      EXPECT_EQ(after[i].height, before[i].height) << round << " " << i;
    }
  }
}

TEST(ArcadeCard, PointerButtonsReachTheArcadeAs1And2And0) {
  Card d;
  FakeArcade& a = d.open();
  d.ui.layout();
  // The layout has to come first, as the pointer is matched against laid-out bounds. The move then
  // sets the place at which the presses below land.
  ev::handle_pointer_moved(d.ui, 0, std::make_pair(700.0, 400.0));
  const std::pair<ev::MouseButton, int> buttons[] = {
      {ev::MouseButton::Primary, 1}, {ev::MouseButton::Secondary, 2}, {ev::MouseButton::Middle, 0}};
  for (const auto& [button, code] : buttons) {
    // Emptied for each button, so that entry 0 is this button's press (kind 0) and entry 1 its
    // release (kind 1).
    a.pointers.clear();
    ev::handle_pointer_button(d.ui, 0, button, true, {});
    ev::handle_pointer_button(d.ui, 0, button, false, {});
    ASSERT_EQ(a.pointers.size(), 2u) << code;
    EXPECT_EQ(a.pointers[0].kind, 0);
    EXPECT_EQ(a.pointers[1].kind, 1);
    EXPECT_EQ(a.pointers[0].button, code);
    EXPECT_NEAR(a.pointers[0].x, 700.0, 5) << "in the card's coordinates: the card covers the window";
  }
  ev::handle_scroll(d.ui, 0, {}, false, 0, -3);
  EXPECT_EQ(a.wheel.size(), 1u);
}

TEST(ArcadeCard, AResizeTo0By0GivesTheCanvas1By1) {
  Card d;
  FakeArcade& a = d.open();
  const app::NodeId root = d.root();
  // The size is written straight to the node and only the width change is fired; that one event
  // has to bring both dimensions up to date.
  d.ui.node(root)->width = 0;
  d.ui.node(root)->height = 0;
  d.ui.fire(root, ev::kWidthChanged);
  const app::NodeId canvas = d.ui.children(root).front();
  const auto* data = d.ui.node(canvas)->kind.get<dori_ui::node::CanvasData>();
  EXPECT_EQ(data->width, 1);
  EXPECT_EQ(data->height, 1);
  // The two sizes differ on purpose: the canvas is held to at least 1 by 1, while the arcade is
  // told the true 0 by 0.
  EXPECT_EQ(a.size, (std::pair<double, double>{0, 0})) << "the arcade gets the laid-out size";
}

TEST(ArcadeCard, FramesStepTheArcadeAndItsEventsReachTheLauncher) {
  Card d;
  FakeArcade& a = d.open();
  d.frame(1000 * kMs);
  // No paint happens between these frames, yet both step: 300 ms is far beyond the two frames for
  // which an unpainted picture can hold the next step.
  d.frame(1300 * kMs);
  EXPECT_EQ(a.steps, (std::vector<std::uint64_t>{1000 * kMs, 1300 * kMs}));
  // In an event `{1, x}` the second number is the wanted state: 0 collapses the card into Home, 1
  // expands it over the window. The move is done by the time the frame call that finds the event
  // returns.
  a.state.events.push_back({1, 0});  // the arcade's collapse
  d.frame(1316 * kMs);
  EXPECT_TRUE(d.in_home());
  EXPECT_FALSE(d.ui.node(d.handles.root)->mouse_transparent);
  a.state.events.push_back({1, 1});
  d.frame(1332 * kMs);
  EXPECT_TRUE(d.over_window());
}

// The loop pulses for more than the arcade (input, the figure's pictures,
// a paint held to the window's pace): the arcade steps once a frame of the
// frame clock, on its grid, once the card has painted the step before.
TEST(ArcadeCard, TheArcadeStepsOnceAFrameOfTheFrameClockAndOnlyOnceItsPictureWasPainted) {
  Card d;
  FakeArcade& a = d.open();
  // Calls come every 4 ms, so a gap between steps is a multiple of 4: 12 or 16 ms passes, 8 ms
  // would mean an early step and 20 ms a missed frame.
  for (std::uint64_t t = 1000 * kMs; t <= 1160 * kMs; t += 4 * kMs) {
    d.frame(t);
    d.paint_card();
  }
  ASSERT_EQ(a.steps.size(), 11u) << "41 calls in 160 ms, each painted";
  for (std::size_t i = 1; i < a.steps.size(); ++i) {
    EXPECT_GE(a.steps[i] - a.steps[i - 1], 12 * kMs) << i;
    EXPECT_LE(a.steps[i] - a.steps[i - 1], 16 * kMs) << i;
  }
  // Unpainted, a picture holds the next step for two frames at most.
  a.steps.clear();
  // Five steps 32 ms apart span 128 ms of the 160. Without the limit on the hold, an arcade whose
  // window paints nothing would stop moving altogether.
  for (std::uint64_t t = 1164 * kMs; t <= 1324 * kMs; t += 4 * kMs) d.frame(t);
  ASSERT_EQ(a.steps.size(), 5u) << "160 ms without a paint";
  for (std::size_t i = 1; i < a.steps.size(); ++i) EXPECT_EQ(a.steps[i] - a.steps[i - 1], 32 * kMs) << i;
  // A step that changed nothing waits for no paint.
  a.state.changed = false;
  // This call is at least 36 ms after the last step, so it steps although nothing was painted. It
  // is the first step to report no change; the call at 1376 ms, just 16 ms later, then shows that
  // the hold is gone.
  d.frame(1360 * kMs);
  a.steps.clear();
  d.frame(1376 * kMs);
  EXPECT_EQ(a.steps.size(), 1u);
}

TEST(ArcadeCard, AStepThatChangedNothingAsksForNoPaintAndAStillArcadeForNoFrames) {
  Card d;
  FakeArcade& a = d.open();
  const dori_ui::node::Node* canvas = d.ui.node(d.ui.children(d.root()).front());
  d.frame(1000 * kMs);
  d.paint_card();
  // Requests are counted from here, after the opening and the first frame have made theirs. The
  // step at 1016 ms must add none and the one at 1032 ms exactly one.
  const std::uint32_t painted = canvas->paint_requests;
  a.state.changed = false;
  d.frame(1016 * kMs);
  EXPECT_EQ(canvas->paint_requests, painted);
  a.state.changed = true;
  d.frame(1032 * kMs);
  EXPECT_EQ(canvas->paint_requests, painted + 1);
  EXPECT_TRUE(d.timer()->active);
  d.paint_card();
  // Set by hand, because the fake clears `ticking` in a step only when it is inactive. The arcade
  // stays open here, so stillness alone turns the timer off.
  a.state.ticking = false;  // still until the next call
  d.frame(1048 * kMs);
  EXPECT_FALSE(d.timer()->active);
  EXPECT_TRUE(d.taken(key::letter('a'))) << "a key to the open arcade";
  EXPECT_GT(canvas->paint_requests, painted + 1) << "input is painted";
}

TEST(ArcadeCard, PlayDisposesOfTheArcadeAndGivesHomeItsLookBack) {
  Card d;
  FakeArcade& a = d.open();
  const app::NodeId root = d.root();
  // Without this hold `a` would dangle after the launch, and the counters below could not be read.
  const SharedArcade kept = current();  // the test's hold: the card lets it go
  d.ui.set_opacity(d.handles.root, 0.2);  // a collapse that never ran
  stop_for_launch(d.ui);
  // The fake saves once inside `stop()`. A `close()` of the active arcade before it would have
  // saved as well and made this 2.
  EXPECT_EQ(a.saves, 1);
  EXPECT_EQ(a.stops, 1);
  EXPECT_FALSE(current());
  EXPECT_FALSE(tile());
  EXPECT_FALSE(d.ui.live(root));
  EXPECT_EQ(d.timer(), nullptr) << "the frame slot is freed";
  // The opacity of 0.2 set above must be undone by the launch itself, since no closing transition
  // is left to restore Home.
  EXPECT_EQ(d.ui.node(d.handles.root)->opacity, 1.0);
  EXPECT_FALSE(d.ui.node(d.handles.root)->mouse_transparent);
  EXPECT_FALSE(d.ui.node(d.side)->mouse_transparent);
  EXPECT_TRUE(d.taken(key::letter('w')));
  // The launch dropped the shared arcade, so W has to run the factory again, unlike reopening
  // after a close, where the count stays at 1.
  EXPECT_EQ(d.arcades.count, 2) << "a fresh arcade after a launch";
}

TEST(ArcadeCard, TheFirstOpeningReadsArcadeJsonOffTheUiThreadOnce) {
  const struct {
    const char* name;
    std::optional<std::string> file;
  } cases[] = {
      {"missing", std::nullopt},
      {"valid", R"({"musicVolume": 0.2, "game": "snake"})"},
      {"bad", R"({"musicVolume": "x"})"},
  };
  for (const auto& c : cases) {
    // This needs a desk that is not scripted: the fake takes a scripted one as already loaded and
    // hands out no reader.
    Card d(false);
    if (c.file) dori::testsupport::write_file(d.data.path() / "arcade.json", *c.file);
    // Completions an earlier test left parked are not this card's.
    const std::uint64_t job = widgets::completions::last_id();
    FakeArcade& a = d.open();
    EXPECT_EQ(a.requests, 0) << c.name << ": read on a worker, not in the key handler";
    // The read ends on a worker at an unknown moment, so the toolkit is pulsed until no completion
    // newer than `job` is waiting. Checking after a fixed number of pulses would depend on the
    // speed of the disk.
    EXPECT_TRUE(dori::testsupport::eventually([&] {
      dori_ui::anim::pulse(d.ui, true);
      return widgets::completions::waiting_after(job) == 0;
    })) << c.name;
    EXPECT_EQ(a.requests, 1) << c.name << ": the menu requests run once the read answered";
    EXPECT_FALSE(a.read_on_ui_thread) << c.name;
    EXPECT_TRUE(a.state.loaded) << c.name << ": saving is allowed from here on";
    // The bytes arrive unparsed, so the bad file is passed on just like the valid one. A missing
    // file gives no bytes but still counts as loaded; otherwise a new player could never save.
    EXPECT_EQ(a.saves_read, c.file ? std::vector<std::string>{*c.file} : std::vector<std::string>{}) << c.name;
    close(d.ui);
    ASSERT_TRUE(d.taken(key::letter('w'))) << c.name;
    // Checked right after the key with no pulse between, so that a second read would still show up
    // as waiting.
    EXPECT_EQ(widgets::completions::waiting_after(job), 0u) << c.name << ": read once per arcade";
  }
}

// The card with the game library's arcade (a scripted desk: no save, no
// sound).
struct RealCard : Card {
  // Runs after the base desk is built, so this factory replaces the one set there. From then on
  // `arcades.made` and `arcades.count` say nothing about the arcade in use.
  RealCard() { set_factory(world_arcade_factory()); }
  // Hides `Card::open` and gets the arcade from the shared handle, cast to its real type. The
  // reference carries no ownership: after a launch it is valid only while someone holds the
  // `SharedArcade`.
  WorldArcade& open() {
    EXPECT_TRUE(taken(key::letter('w')));
    WorldArcade* made = nullptr;
    current()->with([&](Arcade& a) { made = dynamic_cast<WorldArcade*>(&a); });
    EXPECT_NE(made, nullptr);
    return *made;
  }
  // A click at the middle of pause-menu button `index` once its pop is
  // over (the desk lays out no size: the arcade gets one).
  void click_in_menu(WorldArcade& a, std::uint64_t& now, std::size_t index) {
    a.resize(800, 600);
    const std::uint64_t paused = now;
    frames_until(now, [&] { return now > paused + 500 * kMs; });
    const dori_world::arcade::Arcade& g = a.game();
    const dori_world::arcade::ui::PanelFrame f = dori_world::arcade::ui::panel_frame(g.ui, 0, g.width, g.height);
    const dori_world::arcade::ui::Box b = dori_world::arcade::ui::menu_layout(2).buttons.at(index).second;
    const auto [x, y] = dori_world::arcade::ui::from_panel(f, b.x + b.w / 2, b.y + b.h / 2);
    a.on_pointer(x, y, 0, 1);
    a.on_pointer(x, y, 1, 1);
    pump(ui);
  }
  // Frames 16 ms apart until `done` or two seconds.
  template <class F>
  void frames_until(std::uint64_t& now, F done) {
    for (int i = 0; i < 125 && !done(); ++i) frame(now += 16 * kMs);
  }
};

TEST(ArcadeCardWithTheArcade, WOpensItOverTheWindowWithTheOpeningTransition) {
  RealCard d;
  WorldArcade& a = d.open();
  dori_world::arcade::Arcade& game = a.game();
  EXPECT_TRUE(game.open);
  EXPECT_TRUE(game.shared.active);
  EXPECT_TRUE(game.fullscreen);
  EXPECT_EQ(game.shared.progress, 0) << "the squares start";
  EXPECT_TRUE(game.shared.reveal);
  EXPECT_TRUE(game.shared.skin) << "the built-in skin until the player's arrives";
  EXPECT_TRUE(d.over_window());
  EXPECT_TRUE(d.timer()->active);
  d.ui.layout();
  EXPECT_GE(game.canvas.width(), 2) << "the canvas follows the card";
  std::uint64_t now = 1000 * kMs;
  d.frame(now);
  // With no earlier frame to measure from, the first step counts as one sixtieth of a second,
  // whatever the time passed in.
  EXPECT_DOUBLE_EQ(game.clock, 1.0 / 60);
  // Progress is 0 when the transition starts and negative once it is over, so the tests here wait
  // for a value below 0 rather than for an end value.
  d.frames_until(now, [&] { return game.shared.progress < 0; });
  EXPECT_EQ(game.shared.progress, -1);
  EXPECT_FALSE(game.shared.reveal);
  EXPECT_TRUE(d.timer()->active) << "an open arcade animates";
}

// The gate and the tests step the toolkit 16 ms a pulse: the games move by
// as much, however long the pulses take.
TEST(ArcadeCardWithTheArcade, FixedStepPulsesMoveTheGames16MsAPulse) {
  RealCard d;
  WorldArcade& a = d.open();
  const dori_world::arcade::Arcade& game = a.game();
  d.ui.layout();
  dori_ui::anim::pulse(d.ui, true);
  ASSERT_DOUBLE_EQ(game.clock, 1.0 / 60) << "the first step";
  for (int i = 0; i < 20; ++i) dori_ui::anim::pulse(d.ui, true);
  // The first step gave 1/60 s and the 20 pulses give 0.32 s, about 0.3367 s in all. Wall time
  // leaking into the step would break the tolerance at once.
  EXPECT_NEAR(game.clock, 1.0 / 60 + 20 * 0.016, 1e-9);
  EXPECT_EQ(game.ui.now, d.ui.anim_clock().elapsed_ns);
  for (int i = 0; i < 50; ++i) dori_ui::anim::pulse(d.ui, true);
  EXPECT_LT(game.shared.progress, 0) << "the opening transition is over: the world shows";
}

TEST(ArcadeCardWithTheArcade, UnderThePauseMenuNothingIsDrawnNorPaintedAndTheFramesStop) {
  RealCard d;
  WorldArcade& a = d.open();
  const dori_world::arcade::Arcade& game = a.game();
  a.resize(320, 200);
  std::uint64_t now = 1000 * kMs;
  d.frames_until(now, [&] { return game.shared.progress < 0; });
  EXPECT_TRUE(d.taken(key::kEscape));
  const std::uint64_t paused = now;
  d.frames_until(now, [&] { return now > paused + 400 * kMs; });  // the menu's pop
  EXPECT_FALSE(d.timer()->active) << "nothing moves: no frames";
  const dori_ui::node::Node* canvas = d.ui.node(d.ui.children(d.root()).front());
  const std::uint32_t painted = canvas->paint_requests;
  const std::uint64_t drawn = game.frames_drawn;
  // The timer is off, yet the handler is called 30 times more: even stray frames must neither draw
  // nor request a paint under the menu.
  for (int i = 0; i < 30; ++i) d.frame(now += 16 * kMs);
  EXPECT_EQ(game.frames_drawn, drawn);
  EXPECT_EQ(canvas->paint_requests, painted);
  EXPECT_TRUE(d.taken(key::kEscape)) << "the menu closes";
  // The key itself has to switch the timer back on, as with no frames running there is no other
  // moment at which the card could notice.
  EXPECT_TRUE(d.timer()->active) << "the game runs again";
  d.frame(now += 16 * kMs);
  EXPECT_EQ(game.frames_drawn, drawn + 1);
}

// Over the whole window with an opaque picture the card is a square box
// of an opaque fill, which spares the window painting what lies under it;
// while the opening squares show Home through the picture it is not.
TEST(ArcadeCardWithTheArcade, OverTheWindowAnOpaquePictureMakesTheCardASquareOpaqueBox) {
  RealCard d;
  d.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  WorldArcade& a = d.open();
  const dori_world::arcade::Arcade& game = a.game();
  // Lays out before reading, so that a class set by the last frame has reached the computed style.
  // The reference points into that style and should be read before the next call or layout.
  const auto fill = [&d]() -> const dori_ui::style::BackgroundLayer& {
    d.ui.layout();
    const dori_ui::node::Node* card = d.ui.node(d.root());
    EXPECT_TRUE(card->computed && !card->computed->backgrounds.empty()) << "the card has its fill";
    return card->computed->backgrounds.front();
  };
  d.ui.layout();
  // The canvas is known to paint all of its box opaque while the picture
  // covers it: the card's fill under it is not painted.
  const auto opaque_canvas = [&d] {
    return d.ui.node(d.ui.children(d.root()).front())->kind.get<dori_ui::node::CanvasData>()->painter_opaque;
  };
  std::uint64_t now = 1000 * kMs;
  d.frame(now);
  EXPECT_FALSE(d.ui.has_class(d.root(), "covering")) << "the opening hides the game: Home shows through";
  EXPECT_FALSE(opaque_canvas());
  EXPECT_GT(fill().radii.corners[0].number, 0) << "rounded";
  d.frames_until(now, [&] { return game.shared.progress < 0; });
  // An assertion that ends the test, since the checks below mean nothing unless the picture covers
  // the card.
  ASSERT_TRUE(game.covers);
  EXPECT_TRUE(d.ui.has_class(d.root(), "covering"));
  EXPECT_TRUE(opaque_canvas());
  const dori_ui::style::BackgroundLayer& square = fill();
  for (const auto& corner : square.radii.corners) EXPECT_EQ(corner.number, 0) << "square";
  const auto* colour = std::get_if<dori_ui::color::Color>(&square.paint);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->alpha, 1) << "opaque";
  EXPECT_TRUE(d.taken(key::letter('f'))) << "back into Home";
  // The key moves the card, but the class is looked at only after another frame has run.
  d.frame(now += 16 * kMs);
  EXPECT_FALSE(d.ui.has_class(d.root(), "covering")) << "in Home's column it covers nothing";
}

TEST(ArcadeCardWithTheArcade, EscapeOpensTheMenuAndBackToTheLauncherClosesItThenTheFramesStop) {
  RealCard d;
  WorldArcade& a = d.open();
  std::uint64_t now = 1000 * kMs;
  d.frames_until(now, [&] { return a.game().shared.progress < 0; });
  EXPECT_TRUE(d.taken(key::kEscape));
  ASSERT_TRUE(a.game().ui.pause_open) << "Escape pauses";
  EXPECT_TRUE(is_active());
  d.click_in_menu(a, now, 4);  // Back to the launcher
  EXPECT_FALSE(is_active());
  EXPECT_TRUE(d.in_home()) << "collapsed";
  EXPECT_FALSE(d.ui.node(d.side)->mouse_transparent) << "Home gets its place back";
  // The launcher treats the arcade as closed at once, while the game still plays its closing
  // transition. The timer has to stay on until that ends, and only then does `open` turn false.
  EXPECT_TRUE(a.game().closing);
  d.frames_until(now, [&] { return !d.timer()->active; });
  EXPECT_FALSE(a.game().open) << "the closing transition ended";
  EXPECT_FALSE(d.timer()->active) << "a closed arcade costs no frames";
  // G is not one of the keys that open the arcade, so pressing it cannot bring the card back.
  EXPECT_FALSE(d.taken(key::letter('g'))) << "keys go to Home again";
}

TEST(ArcadeCardWithTheArcade, LauncherSettingsLeavesTheArcadeForTheSettingsPage) {
  RealCard d;
  WorldArcade& a = d.open();
  std::uint64_t now = 1000 * kMs;
  d.frames_until(now, [&] { return a.game().shared.progress < 0; });
  EXPECT_TRUE(d.taken(key::kEscape));
  d.click_in_menu(a, now, 3);  // Launcher settings
  EXPECT_FALSE(is_active());
  // The page is changed through the event that `click_in_menu` pumps, so no further frame is
  // needed.
  EXPECT_EQ(app::app()->state().borrow()->page, "settings");
}

TEST(ArcadeCardWithTheArcade, LaunchingAProfileStopsItForGood) {
  RealCard d;
  WorldArcade& a = d.open();
  const SharedArcade kept = current();  // the arcade outlives the card here
  std::uint64_t now = 1000 * kMs;
  d.frame(now);
  const app::NodeId root = d.root();
  stop_for_launch(d.ui);
  EXPECT_TRUE(a.game().stopped);
  EXPECT_FALSE(a.game().animating);
  EXPECT_FALSE(d.ui.live(root)) << "the node is gone";
  EXPECT_EQ(d.timer(), nullptr) << "no frame timer";
  // W opens a closed arcade, so a refusal here shows that a stopped one cannot be brought back
  // through its own key handler.
  EXPECT_FALSE(a.on_key({ArcadeKey::W, 0}, 0, false));
}

}  // namespace
}  // namespace dori_launcher::screens::home::arcade
