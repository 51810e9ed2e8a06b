#include "dori/ui/anim/pulse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

#include "anim/anim_fixture.hpp"

namespace dori_ui::anim {
namespace {

using namespace std::chrono_literals;
using node::NodeId;

// Restores the thread's render gate after a test closed it.
struct GateState {
  bool saved = render_gate::gate().effective;
  ~GateState() { render_gate::gate().effective = saved; }
};

std::size_t timer(ui::Ui& ui, std::function<void(ui::Ui&, std::uint64_t)> f, std::optional<double> pace = {},
                  std::uint8_t slot = kTimerOrdinary) {
  FrameTimer t;
  t.name = "test";
  t.handler = std::make_shared<const std::function<void(ui::Ui&, std::uint64_t)>>(std::move(f));
  if (pace) t.pace = std::make_shared<const double>(*pace);
  t.slot = slot;
  return ui.add_frame_timer(std::move(t));
}

TEST(FrameTimers, WakeDelayByPaceAndRenderGate) {
  struct Case {
    std::optional<double> pace;
    std::uint8_t slot;
    bool gate_open;
    std::optional<std::chrono::milliseconds> wake;
  };
  const Case cases[] = {
      {std::nullopt, kTimerOrdinary, true, 16ms},
      {20.0, kTimerOrdinary, true, 20ms},
      {50.0, kTimerOrdinary, true, 50ms},
      {50.0, kTimerGated, true, 50ms},
      {50.0, kTimerGated, false, std::nullopt},
      {std::nullopt, kTimerOrdinary, false, 200ms},
  };
  for (const Case& c : cases) {
    GateState restore;
    render_gate::gate().effective = c.gate_open;
    dori::testsupport::FakeClock clock;
    ui::Ui ui;
    const std::size_t t = timer(ui, [](ui::Ui&, std::uint64_t) {}, c.pace, c.slot);
    EXPECT_FALSE(pulse(ui, false));  // registered inactive
    EXPECT_EQ(ui.pulse_wake_delay(), std::nullopt);
    ui.start_timer(t);
    // A pulse still running wakes the loop 16 ms later even without a wake
    // delay: a timer that plans no pulse must not run it on.
    EXPECT_EQ(pulse(ui, false), c.wake.has_value());
    EXPECT_EQ(ui.pulse_wake_delay(), c.wake) << c.pace.value_or(0) << " slot " << int(c.slot) << " " << c.gate_open;
  }
}

TEST(FrameTimers, CalledWithTheTimeSinceTheFirstPulseAndFreedSlotsAreReused) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  std::vector<std::uint64_t> times;
  pulse(ui, false);
  const std::size_t t = timer(ui, [&](ui::Ui&, std::uint64_t ns) { times.push_back(ns); });
  ui.start_timer(t);
  clock.advance(40ms);
  pulse(ui, false);
  clock.advance(16ms);
  pulse(ui, false);
  EXPECT_EQ(times, (std::vector<std::uint64_t>{40'000'000, 56'000'000}));
  ui.free_frame_timer(t);
  pulse(ui, false);
  EXPECT_EQ(times.size(), 2u);
  EXPECT_EQ(ui.pulse_wake_delay(), std::nullopt);
  EXPECT_EQ(timer(ui, [](ui::Ui&, std::uint64_t) {}), t);
  ui.start_timer(99);  // no such timer: nothing
}

// A handler that frees a timer due later in the same pulse (a node it frees
// held it) keeps that timer's handler from running: the slot may already be
// another's, taken by a timer the handler made, and the freed handler would
// stop it as its own. Stopped, a timer still runs in the pulse it was
// stopped in.
TEST(FrameTimers, ATimerFreedByAnEarlierHandlerOfThePulseIsNotCalledInIt) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  std::vector<std::string> calls;
  std::size_t taken = 0, later = 0, stopped = 0;
  const std::size_t first = timer(ui, [&](ui::Ui& u, std::uint64_t) {
    calls.push_back("first");
    u.free_frame_timer(later);
    taken = timer(u, [&](ui::Ui&, std::uint64_t) { calls.push_back("taken"); });
    u.start_timer(taken);
    u.frame_timers()[stopped].active = false;
  });
  later = timer(ui, [&](ui::Ui& u, std::uint64_t) {
    calls.push_back("later");
    u.frame_timers()[later].active = false;  // as its own
  });
  stopped = timer(ui, [&](ui::Ui&, std::uint64_t) { calls.push_back("stopped"); });
  for (const std::size_t t : {first, later, stopped}) ui.start_timer(t);
  pulse(ui, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "stopped"}));
  ASSERT_EQ(taken, later) << "the freed slot is taken again";
  EXPECT_TRUE(ui.frame_timers()[taken].active) << "the new timer runs on";
  ui.free_frame_timer(first);
  pulse(ui, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "stopped", "taken"}));
}

// A timer on the frame clock gets the sum of the pulses' steps: 16 ms a
// fixed step however long the pulses take, and the real time between
// ordinary pulses.
TEST(FrameTimers, OnTheFrameClockTheyMoveWithTheSteps) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  std::vector<std::uint64_t> frame_clock;
  std::vector<std::uint64_t> since_first;
  const std::size_t on_steps = timer(ui, [&](ui::Ui&, std::uint64_t ns) { frame_clock.push_back(ns); });
  ui.frame_timers()[on_steps].frame_clock = true;
  const std::size_t on_time = timer(ui, [&](ui::Ui&, std::uint64_t ns) { since_first.push_back(ns); });
  ui.start_timer(on_steps);
  ui.start_timer(on_time);
  pulse(ui, true);
  clock.advance(3ms);
  pulse(ui, true);
  clock.advance(40ms);
  pulse(ui, false);
  EXPECT_EQ(frame_clock, (std::vector<std::uint64_t>{16'000'000, 32'000'000, 72'000'000}));
  EXPECT_EQ(since_first, (std::vector<std::uint64_t>{0, 3'000'000, 43'000'000}));
}

TEST(FrameTimers, AfterFirstFrameRunsOnceInTheSecondPulse) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  std::vector<std::string> log;
  after_first_frame(ui, [&](ui::Ui& u) {
    log.push_back("first");
    // Asked for inside a pulse, after its timers were taken: first called
    // by the next pulse.
    after_first_frame(u, [&](ui::Ui&) { log.push_back("second"); });
  });
  const std::vector<std::vector<std::string>> after_each = {
      {}, {"first"}, {"first"}, {"first", "second"}, {"first", "second"}};
  for (std::size_t i = 0; i < after_each.size(); ++i) {
    pulse(ui, false);
    EXPECT_EQ(log, after_each[i]) << "pulse " << i + 1;
  }
  EXPECT_EQ(ui.pulse_wake_delay(), std::nullopt);  // both timers freed
  EXPECT_EQ(ui.frame_timers().size(), 1u);         // the second took the first's slot
}

// The payload waits for the frame that shows the call's changes: the first
// pulse after a window painted, or the second pulse when none painted.
TEST(FrameTimers, AfterPaintedRunsOnceInThePulseAfterAPaint) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  ui::WindowSpec spec;
  spec.width = 40;
  spec.height = 30;
  const std::size_t window = ui.open_window(spec, ui.region());
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(40, 30);
  const struct {
    const char* name;
    bool paint_before, paint_after;  // a paint before the call, after it
    std::size_t runs_in;             // the pulse it runs in, from 1
  } cases[] = {
      {"a paint after the call", false, true, 1},
      {"a paint only before the call", true, false, 2},
      {"no paint", false, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int runs = 0;
    if (c.paint_before) ui.paint_window(window, surface->canvas());
    after_painted(ui, [&](ui::Ui&) { ++runs; });
    if (c.paint_after) ui.paint_window(window, surface->canvas());
    for (std::size_t p = 1; p <= 3; ++p) {
      pulse(ui, false);
      EXPECT_EQ(runs, p >= c.runs_in ? 1 : 0) << "pulse " << p;
    }
  }
  EXPECT_EQ(ui.pulse_wake_delay(), std::nullopt);  // every timer freed
}

// A 400 x 300 window with a button carrying a tooltip at (10, 10).
struct Hovered {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  NodeId button = ui.button("Go");
  NodeId other = ui.region();
  NodeId root = ui.create({}, "Pane", {}, {button, other});
  std::size_t window = 0;

  Hovered() {
    ui::WindowSpec spec;
    spec.width = 400;
    spec.height = 300;
    window = ui.open_window(spec, root);
    for (auto [n, x] : {std::pair{button, 10.0}, {other, 200.0}}) {
      ui.set_pref_size(n, 100, 30);
      ui.relocate(n, x, 10);
    }
    ui.set_tooltip(button, ui::Tooltip::make("Save the file"));
    pulse(ui, false);
  }
  void move(double x, double y) { event::handle_pointer_moved(ui, window, std::make_pair(x, y)); }
  std::optional<NodeId> shown_label() {
    const auto& shown = ui.pointer().shown_tooltip;
    if (!shown) return std::nullopt;
    const popup::Popup* p = ui.find_popup(shown->first);
    return p ? std::optional(p->content) : std::nullopt;
  }
};

TEST(Tooltip, OpensAfterItsShowDelayBesideThePointerOnce) {
  Hovered h;
  int showing = 0;
  h.ui.on(h.button, event::kShowingChanged, [&](ui::Ui&, NodeId) { ++showing; });
  h.move(30, 20);
  h.clock.advance(999ms);
  pulse(h.ui, false);
  EXPECT_EQ(h.shown_label(), std::nullopt);
  h.clock.advance(1ms);
  pulse(h.ui, false);
  const std::optional<NodeId> label = h.shown_label();
  ASSERT_TRUE(label);
  EXPECT_EQ(h.ui.text(*label), "Save the file");
  EXPECT_EQ(h.ui.classes(*label), (std::vector<std::string>{"label", "tooltip", "tooltip-popup"}));
  EXPECT_TRUE(h.ui.node(*label)->mouse_transparent);
  const popup::Popup* p = h.ui.find_popup(h.ui.pointer().shown_tooltip->first);
  EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(40.0, 32.0));
  EXPECT_EQ(h.ui.pointer().shown_tooltip->second, h.button);
  EXPECT_EQ(showing, 1);
  h.clock.advance(2s);
  pulse(h.ui, false);
  EXPECT_EQ(h.shown_label(), label);
  EXPECT_EQ(h.ui.popups().size(), 1u);
  EXPECT_EQ(showing, 1);
}

TEST(Tooltip, APressLeavingOrAnotherNodeHidesIt) {
  enum class Then { Press, Leave, Other };
  for (Then then : {Then::Press, Then::Leave, Then::Other}) {
    Hovered h;
    h.move(30, 20);
    h.clock.advance(1s);
    pulse(h.ui, false);
    const std::optional<NodeId> label = h.shown_label();
    ASSERT_TRUE(label);
    if (then == Then::Press) event::handle_pointer_button(h.ui, h.window, event::MouseButton::Primary, true, {});
    if (then == Then::Leave) event::handle_pointer_moved(h.ui, h.window, std::nullopt);
    if (then == Then::Other) h.move(250, 20);
    EXPECT_EQ(h.ui.pointer().shown_tooltip, std::nullopt) << int(then);
    EXPECT_TRUE(h.ui.popups().empty());
    EXPECT_FALSE(h.ui.live(*label));  // each showing makes its own label
    h.clock.advance(5s);
    pulse(h.ui, false);
    EXPECT_TRUE(h.ui.popups().empty()) << int(then);  // not again until hovered anew
  }
}

// The pointer rests where the button was, or on a modal's scrim over it:
// the tooltip closes if shown and never opens if waiting; hovering the
// button where it is now shows it again.
TEST(Tooltip, ItsNodeMovingAwayOrAModalOverItClosesIt) {
  enum class Then { Moved, Covered };
  for (const Then then : {Then::Moved, Then::Covered}) {
    for (const bool shown : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (then == Then::Moved ? "moved" : "covered") << (shown ? ", shown" : ""));
      Hovered h;
      h.move(30, 20);
      if (shown) {
        h.clock.advance(1s);
        pulse(h.ui, false);
        ASSERT_TRUE(h.shown_label());
      }
      if (then == Then::Moved) {
        h.ui.relocate(h.button, 10, 200);
      } else {
        popup::PopupOptions modal;
        modal.scrim_classes = std::vector<std::string>{"modal-scrim"};
        const NodeId dialog = h.ui.region();
        h.ui.set_pref_size(dialog, 50, 50);
        h.ui.show_popup(h.window, dialog, modal, 300, 200);
      }
      pulse(h.ui, false);
      EXPECT_EQ(h.shown_label(), std::nullopt);
      h.clock.advance(2s);
      pulse(h.ui, false);
      EXPECT_EQ(h.ui.pointer().shown_tooltip, std::nullopt);
      EXPECT_EQ(h.ui.popups().size(), then == Then::Covered ? 1u : 0u) << "only the modal's";
      if (then == Then::Moved) {
        h.move(30, 210);
        h.clock.advance(1s);
        pulse(h.ui, false);
        EXPECT_TRUE(h.shown_label()) << "hovered where it is now";
      }
    }
  }
}

// A pointer at rest costs a pulse one hit test, shared by the hover and the
// tooltip's check: over nothing with a tooltip, over a tooltip's node
// waiting for its delay, and with the tooltip shown.
TEST(Tooltip, APulseUnderARestingPointerHitTestsOnce) {
  struct Case {
    const char* name;
    double x;
    std::chrono::milliseconds rested;
    bool shown;
  };
  const Case cases[] = {
      {"over another node", 250, 1s, false},
      {"waiting for the delay", 30, 500ms, false},
      {"shown", 30, 1s, true},
  };
  for (const Case& c : cases) {
    Hovered h;
    h.move(c.x, 20);
    h.clock.advance(c.rested);
    pulse(h.ui, false);
    ASSERT_EQ(h.shown_label().has_value(), c.shown) << c.name;
    for (int i = 0; i < 3; ++i) {
      const std::uint64_t before = event::hit_tests_run();
      pulse(h.ui, false);
      EXPECT_EQ(event::hit_tests_run() - before, 1u) << c.name;
    }
    EXPECT_EQ(h.shown_label().has_value(), c.shown) << c.name;
  }
}

TEST(Tooltip, HoveringLowersTheWakeDeadlineToTheShowDelay) {
  Hovered h;
  (void)h.ui.take_wake_deadline();
  const auto start = dori::clock::steady_now();
  h.move(30, 20);
  EXPECT_EQ(h.ui.take_wake_deadline(), start + 1000ms);
}

TEST(PulseTrace, RunningLineListsTheRunningTopLevelAnimations) {
  testing::Animated a;
  EXPECT_EQ(running_line(a.ui, true), "running gate=true ") << "nothing runs: the space before the empty list stays";
  const std::size_t slide = a.slide(10, 16.5);
  const std::size_t tick = a.ui.add_animation(AnimationKind::Timeline, {}, {{1000.0, {}, a.note("tick")}}, 1000.0);
  a.ui.animation(tick)->set_cycle_count(-1);
  const std::size_t stopped = a.slide(5, 100);
  const std::size_t child = a.slide(1, 50);
  const std::size_t group = a.ui.animate_together({child});
  a.ui.play(slide);
  a.ui.play(tick);
  a.ui.play(group);
  (void)stopped;
  EXPECT_EQ(running_line(a.ui, false), "running gate=false  anim#0(cycle 16.5 ms, cycles 1, values) anim#1(cycle 1000 "
                                       "ms, cycles -1, actions only) anim#4(cycle 50 ms, cycles 1, actions only)")
      << "a group has no key frames of its own";
}

TEST(PulseTrace, RunningLineListsTheActiveTimersAfterTheAnimations) {
  testing::Animated a;
  const auto idle = [](ui::Ui&, std::uint64_t) {};
  const std::size_t first = timer(a.ui, idle);
  timer(a.ui, idle);  // never started
  const std::size_t freed = timer(a.ui, idle);
  const std::size_t last = timer(a.ui, idle, 50.0, kTimerGated);
  for (std::size_t t : {first, freed, last}) a.ui.start_timer(t);
  a.ui.free_frame_timer(freed);
  EXPECT_EQ(running_line(a.ui, true), "running gate=true  timer#0 timer#3");
  a.ui.play(a.slide(10, 100));
  EXPECT_EQ(running_line(a.ui, true), "running gate=true  anim#0(cycle 100 ms, cycles 1, values) timer#0 timer#3");
  for (int i = 0; i < 7; ++i) a.ui.play(a.slide(1, 1000));
  const std::string cut = running_line(a.ui, false);
  EXPECT_EQ(cut.size(), std::string("running gate=false ").size() + 300);
  EXPECT_EQ(cut.find("timer#"), std::string::npos) << "the cut drops the timers first: " << cut;
}

TEST(PulseTrace, RunningLineListIsCutTo300Characters) {
  testing::Animated a;
  for (int i = 0; i < 20; ++i) a.ui.play(a.slide(1, 1000));
  const std::string line = running_line(a.ui, true);
  ASSERT_TRUE(line.starts_with("running gate=true  anim#0(cycle 1000 ms, cycles 1, values)"));
  EXPECT_EQ(line.size(), std::string("running gate=true ").size() + 300);
}

TEST(PulseTrace, PaintLineListsTheFourteenHighestCountsTiesInOrder) {
  EXPECT_EQ(paint_requests_line({}), "paint_requests ");
  std::vector<std::pair<std::string, std::uint32_t>> counts{{"a/", 1}, {"b/", 5}, {"c/", 1}, {"layout d/", 7}};
  EXPECT_EQ(paint_requests_line(counts), "paint_requests 7x layout d/ | 5x b/ | 1x a/ | 1x c/");
  counts.clear();
  for (std::uint32_t i = 0; i < 20; ++i) counts.push_back({"k" + std::to_string(i) + "/", i});
  const std::string line = paint_requests_line(counts);
  EXPECT_TRUE(line.starts_with("paint_requests 19x k19/ | 18x k18/")) << line;
  EXPECT_TRUE(line.ends_with(" | 6x k6/")) << line;
}

}  // namespace
}  // namespace dori_ui::anim
