#include "dori/ui/render_gate.hpp"

#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::render_gate {
namespace {

using std::chrono::milliseconds;

// The main window bound to a fresh gate, focused, with one endless
// animation registered; `touched`: the player moved the pointer in it.
struct Gated : testing::Animated {
  std::size_t window = testing::add_window(ui, ui.region());
  std::size_t endless = slide(100, 1000);
  std::vector<bool> heard;

  explicit Gated(bool touched = true) {
    gate() = Gate{};
    ui.windows()[window].system_focus = true;
    install(ui, window);
    ui.animation(endless)->set_cycle_count(-1);
    ui.play(endless);
    register_animation(ui, endless);
    add_listener(std::make_shared<const std::function<void(ui::Ui&, bool)>>(
        [this](ui::Ui&, bool on) { heard.push_back(on); }));
    if (touched) open_for_input(ui, event::EventType::Moved);
  }
  ~Gated() { gate() = Gate{}; }
  anim::State state(std::size_t index) { return ui.animation(index)->state; }
  void focus(bool on) {
    ui.windows()[window].system_focus = on;
    ui.fire_with(window, event::kWindowFocusChanged);
  }
  // The gate still open 100 ms before `idle` passes, closed when it has.
  void expect_closes_after(milliseconds idle) {
    clock.advance(idle - milliseconds(100));
    tick(ui);
    EXPECT_TRUE(gate().effective);
    clock.advance(milliseconds(100));
    tick(ui);
    EXPECT_FALSE(gate().effective);
  }
};

TEST(RenderGate, LosingAndRegainingFocusHoldsAndResumesAnimations) {
  Gated g;
  g.frame(0);
  g.frame(100);
  EXPECT_DOUBLE_EQ(g.x(), 10);
  g.focus(false);
  EXPECT_FALSE(gate().effective);
  EXPECT_EQ(g.state(g.endless), anim::State::Paused);
  g.frame(100);
  EXPECT_DOUBLE_EQ(g.x(), 10);
  g.focus(true);
  EXPECT_TRUE(gate().effective);
  g.frame(100);
  g.frame(100);
  EXPECT_DOUBLE_EQ(g.x(), 20);  // resumed, not restarted
  EXPECT_EQ(g.heard, (std::vector<bool>{false, true}));
}

TEST(RenderGate, IdleForThirtySecondsClosesAndInputReopens) {
  Gated g;
  g.expect_closes_after(milliseconds(30000));
  EXPECT_EQ(g.state(*gate().timeline), anim::State::Paused);
  EXPECT_EQ(g.state(g.endless), anim::State::Paused);
  open_for_input(g.ui, event::EventType::Moved);
  EXPECT_TRUE(gate().effective);
  EXPECT_EQ(g.state(*gate().timeline), anim::State::Running);
  EXPECT_EQ(g.state(g.endless), anim::State::Running);
  open(g.ui);  // already active: nothing to tell
  EXPECT_EQ(g.heard, (std::vector<bool>{false, true}));
}

// Nobody has touched the new window: the focus it got as it opened is no
// input, its gate closes at the first idle check, and the pulse then asks
// for no frame and no wake; the first input opens it again.
TEST(RenderGate, AnUntouchedWindowIsIdleFromItsFirstSecond) {
  Gated g(false);
  g.focus(true);  // the window manager's, as the window opens
  g.ui.anim_clock().planned_wait_ms = 1000;
  g.frame(0);
  EXPECT_TRUE(gate().effective);
  g.frame(1000);  // the gate timeline's first idle check
  EXPECT_FALSE(gate().effective);
  EXPECT_EQ(g.state(g.endless), anim::State::Paused);
  EXPECT_EQ(anim::pulse_wait_ms(g.ui), std::nullopt);
  open_for_input(g.ui, event::EventType::Moved);
  EXPECT_TRUE(gate().effective);
  EXPECT_EQ(g.state(g.endless), anim::State::Running);
  EXPECT_EQ(anim::pulse_wait_ms(g.ui), 33.0);
  EXPECT_EQ(g.heard, (std::vector<bool>{false, true}));
}

// Coming back to the window is the player's doing: activity, whose 30 s
// keep the gate open.
TEST(RenderGate, TheWindowRegainingTheFocusIsActivity) {
  Gated g(false);
  g.focus(true);
  g.focus(false);
  g.focus(true);
  g.expect_closes_after(milliseconds(30000));
}

TEST(RenderGate, AShorterIdleSpanClosesTheGateAtItsEnd) {
  Gated g;
  gate().idle_after = milliseconds(2000);
  g.expect_closes_after(milliseconds(2000));
  EXPECT_EQ(g.state(g.endless), anim::State::Paused);
}

TEST(RenderGate, TheIdleSpanTextOnlyShortensTheThirtySeconds) {
  const struct {
    const char* text;
    long long ms;
  } cases[] = {{nullptr, 30000}, {"", 30000},   {"3000", 3000},  {"1", 1},         {"30000", 30000},
               {"30001", 30000}, {"0", 30000},  {"-5", 30000},   {"12ms", 30000},  {" 50", 30000},
               {"99999999999999999999", 30000}};
  for (const auto& c : cases) {
    EXPECT_EQ(idle_after_from(c.text).count(), c.ms) << (c.text ? c.text : "(absent)");
  }
}

TEST(RenderGate, TheGateTimelineRunsTheIdleCheckEverySecond) {
  Gated g;
  g.ui.anim_clock().planned_wait_ms = 1000;
  g.frame(0);
  for (int s = 0; s < 31; ++s) g.frame(1000);
  EXPECT_FALSE(gate().effective);
  EXPECT_EQ(g.state(*gate().timeline), anim::State::Paused);
}

TEST(RenderGate, InputWhileMinimisedLeavesTheGateClosed) {
  Gated g;
  g.ui.windows()[g.window].minimized = true;
  g.ui.fire_with(g.window, event::kWindowMinimizedChanged);
  EXPECT_FALSE(gate().effective);
  open_for_input(g.ui, event::EventType::KeyPressed);
  EXPECT_TRUE(gate().active);
  EXPECT_FALSE(gate().effective);
  g.ui.windows()[g.window].minimized = false;
  g.ui.fire_with(g.window, event::kWindowMinimizedChanged);
  EXPECT_TRUE(gate().effective);
}

TEST(RenderGate, ARunningAnimationRegisteredWhileClosedIsHeldAtOnce) {
  Gated g;
  g.focus(false);
  const std::size_t late = g.slide(50, 1000);
  g.ui.play(late);
  register_animation(g.ui, late);
  EXPECT_EQ(g.state(late), anim::State::Paused);
  const std::size_t stopped = g.slide(50, 1000);
  register_animation(g.ui, stopped);  // not running: left alone
  EXPECT_EQ(g.state(stopped), anim::State::Stopped);
  g.focus(true);
  EXPECT_EQ(g.state(late), anim::State::Running);
  EXPECT_EQ(g.state(stopped), anim::State::Stopped);
}

// A removed animation's slot goes to the next record: the gate must not
// hold or resume that one for the old.
TEST(RenderGate, ARemovedAnimationLeavesTheGateAndItsSlotStartsClean) {
  Gated g;
  g.focus(false);
  ASSERT_EQ(g.state(g.endless), anim::State::Paused);
  g.ui.remove_animation(g.endless);
  const std::size_t next = g.slide(0, 500);
  ASSERT_EQ(next, g.endless);  // the freed slot is taken again
  g.ui.play(next);
  g.focus(true);
  g.focus(false);
  EXPECT_EQ(g.state(next), anim::State::Running);
  EXPECT_TRUE(gate().registered.empty());
  EXPECT_TRUE(gate().held.empty());
}

TEST(RenderGate, ScrolledRecentlyLastsUnder150Milliseconds) {
  Gated g;
  open_for_input(g.ui, event::EventType::Scroll);
  g.clock.advance(milliseconds(149));
  EXPECT_TRUE(scrolled_recently());
  g.clock.advance(milliseconds(1));
  EXPECT_FALSE(scrolled_recently());
}

TEST(RenderGate, IsActiveFor150MillisecondsAfterTheGateOpens) {
  Gated g;
  EXPECT_FALSE(is_active()) << "open from the start, never reopened";
  g.focus(false);
  EXPECT_FALSE(is_active());
  g.focus(true);
  EXPECT_TRUE(is_active());
  g.clock.advance(milliseconds(149));
  open_for_input(g.ui, event::EventType::Scroll);
  EXPECT_TRUE(is_active()) << "input while open does not reopen it";
  g.clock.advance(milliseconds(1));
  EXPECT_FALSE(is_active());
  EXPECT_TRUE(scrolled_recently()) << "a rule of its own";
}

TEST(RenderGate, RootFiltersOpenTheGateForInput) {
  Gated g;
  const node::Node& root = *g.ui.node(g.ui.windows()[g.window].root);
  ASSERT_EQ(root.input_handlers.size(), 7u);
  for (const node::InputHandler& h : root.input_handlers) EXPECT_TRUE(h.capture);
  g.clock.advance(milliseconds(31000));
  tick(g.ui);
  ASSERT_FALSE(gate().active);
  event::InputEvent e;
  (*root.input_handlers[4].callback)(g.ui, e);  // scroll
  EXPECT_TRUE(gate().active);
  EXPECT_TRUE(scrolled_recently());
}

}  // namespace
}  // namespace dori_ui::render_gate
