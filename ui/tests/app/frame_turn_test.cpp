#include "dori/ui/app/frame_turn.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dori_ui::app {
namespace {

using std::chrono::milliseconds;
const Instant t0 = Instant{} + std::chrono::hours(1);
Instant at(int ms) { return t0 + milliseconds(ms); }

TurnState state(Instant now, bool events, bool smoke, std::optional<Instant> paced,
                std::optional<Instant> deadline = {}, bool repaint = false, std::size_t tasks = 0,
                bool software = false) {
  return {now, events, smoke, paced, deadline, repaint, tasks, software};
}

TEST(FrameTurn, ChoosesBetweenFullLightAndNoTurn) {
  struct Case {
    const char* name;
    TurnState state;
    Turn turn;
    std::optional<Instant> until;
  };
  // Before a paced-frame time 33 ms ahead unless a case says otherwise.
  const Case cases[] = {
      {"events pending", state(t0, true, false, at(33)), Turn::Full, {}},
      {"smoke run", state(t0, false, true, at(33)), Turn::Full, {}},
      {"no pace", state(t0, false, false, {}), Turn::Full, {}},
      {"at the paced time", state(t0, false, false, at(0)), Turn::Full, {}},
      {"deadline within 1 ms", state(t0, false, false, at(33), at(1)), Turn::Full, {}},
      {"window needs a repaint", state(t0, false, false, at(33), {}, true), Turn::Full, {}},
      {"nothing queued waits for the pace", state(t0, false, false, at(33)), Turn::None, at(33)},
      {"or an earlier deadline", state(t0, false, false, at(33), at(20)), Turn::None, at(20)},
      {"tasks, pace far ahead", state(t0, false, false, at(41), {}, false, 1), Turn::Full, {}},
      {"tasks, software window", state(t0, false, false, at(33), {}, false, 1, true), Turn::Full, {}},
      {"tasks, pace near", state(t0, false, false, at(40), {}, false, 1), Turn::Light, {}},
  };
  for (const Case& c : cases) {
    const TurnChoice choice = choose_turn(c.state);
    EXPECT_EQ(choice.turn, c.turn) << c.name;
    EXPECT_EQ(choice.flow.until, c.until) << c.name;
  }
}

TEST(FrameTurn, WakeRuleAndPacedFrameTime) {
  struct Case {
    const char* name;
    bool redraw, busy;
    std::optional<milliseconds> delay;
    std::optional<Instant> deadline;
    bool smoke;
    ControlFlow flow;
  };
  const Case cases[] = {
      {"idle waits for events", false, false, {}, {}, false, {}},
      {"redraw requested", true, true, milliseconds(5), at(3), true, {}},
      {"busy without delay", false, true, {}, {}, false, {at(16)}},
      {"busy without delay, a nearer deadline", false, true, {}, at(3), false, {at(3)}},
      {"busy with 0 ms", false, true, milliseconds(0), {}, false, {at(1)}},
      {"busy with 33 ms", false, true, milliseconds(33), {}, false, {at(33)}},
      {"busy with 3 s, a paint due in 16 ms", false, true, milliseconds(3000), at(16), false, {at(16)}},
      {"busy with 33 ms, a later deadline", false, true, milliseconds(33), at(500), false, {at(33)}},
      {"deadline", false, false, {}, at(500), true, {at(500)}},
      {"smoke", false, false, {}, {}, true, {at(100)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wake_rule(c.redraw, c.busy, c.delay, c.deadline, c.smoke, t0), c.flow) << c.name;
  }
  EXPECT_EQ(paced_frame_time(true, milliseconds(33), t0), at(31));
  // A paced loop part way to its next frame plans the pulse too; a wait of
  // a display frame or less (something runs at the display's rate) does not.
  EXPECT_EQ(paced_frame_time(true, milliseconds(21), t0), at(19));
  EXPECT_EQ(paced_frame_time(true, milliseconds(17), t0), at(15));
  EXPECT_EQ(paced_frame_time(true, milliseconds(16), t0), std::nullopt);
  EXPECT_EQ(paced_frame_time(true, milliseconds(0), t0), std::nullopt);
  EXPECT_EQ(paced_frame_time(true, std::nullopt, t0), std::nullopt);
  EXPECT_EQ(paced_frame_time(false, milliseconds(33), t0), std::nullopt);
}

TEST(FrameTurn, AnEarlyWakeWithAQueuedTaskWaitsForThePacedFrame) {
  // A pulse busy with a 33 ms delay; a task posted 10 ms later wakes the loop.
  const std::optional<Instant> paced = paced_frame_time(true, milliseconds(33), t0);
  const TurnChoice choice = choose_turn(state(at(10), false, false, paced));
  EXPECT_EQ(choice.turn, Turn::None);
  EXPECT_EQ(choice.flow.until, at(31));
}

// A pulse that sent a paced 3-D frame off to be drawn holds the paint for
// the picture a pace at most, and never past two paces after the last
// present; input in the turn, or no frame sent, paints as usual.
TEST(FrameTurn, APaintWaitsForThePicturesItsPulseSentOffWithoutInput) {
  const struct {
    const char* name;
    bool input;
    std::uint64_t before, after;
    std::optional<Instant> last_present;
    std::optional<Instant> held;
  } cases[] = {
      {"a paced frame sent", false, 4, 5, at(-21), at(33)},
      {"two sent", false, 4, 6, at(-21), at(33)},
      {"near two paces after the present", false, 4, 5, at(-50), at(16)},
      {"two paces after the present", false, 4, 5, at(-66), {}},
      {"never presented", false, 4, 5, {}, {}},
      {"none sent", false, 5, 5, at(-21), {}},
      {"input came", true, 4, 5, at(-21), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paint_held_until(c.input, c.before, c.after, c.last_present, t0), c.held) << c.name;
  }
}

TEST(FrameTurn, WaitTimeoutsRoundUp) {
  EXPECT_EQ(wait_timeout_ms({}, t0), -1);
  EXPECT_EQ(wait_timeout_ms({t0 + std::chrono::microseconds(1)}, t0), 1);
  EXPECT_EQ(wait_timeout_ms({t0 + std::chrono::microseconds(16001)}, t0), 17);
  EXPECT_EQ(wait_timeout_ms({t0 - milliseconds(5)}, t0), 0);
}

// A quiet sleep is one that no frame of an animation (33 ms apart at the
// slowest) interrupts.
TEST(FrameTurn, AQuietWaitIsOneWithoutAFrameWithinAQuarterSecond) {
  struct Case {
    const char* name;
    ControlFlow flow;
    bool quiet;
  };
  const Case cases[] = {
      {"waiting for an event", {}, true},
      {"the next display frame", {at(16)}, false},
      {"a paced 30 fps frame", {at(33)}, false},
      {"just short of the quarter second", {at(249)}, false},
      {"a quarter second", {at(250)}, true},
      {"a timer minutes away", {at(180'000)}, true},
      {"already due", {at(-5)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(quiet_wait(c.flow, t0), c.quiet) << c.name;
}

// The frames' buffers go back five quiet seconds after the last paint;
// while frames keep coming, five seconds after the last input; at the next
// sleep after a paint when asked (the other two still waiting); each time
// once, with a paint since the last time. The windows' still parts go with
// the quiet seconds alone, once for each time a paint made them.
TEST(FrameTurn, TheFramesBuffersGoBackAfterQuietOrAfterInputOrWhenAsked) {
  using Now = GiveBack::Now;
  constexpr Now kNothing{}, kBuffers{true, false}, kBoth{true, true}, kStillParts{false, true};
  struct Step {
    enum { Paint, Quiet, Input, Soon, SoonWithStillParts, Take } what;
    int at_x10;  // tenths of a second after t0
    std::optional<int> due_x10 = std::nullopt;  // the quiet due time after the step
    Now given = {};  // for a Take: what went back
    bool quiet = false;  // for a Take: the loop is about to sleep quietly
  };
  const struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"quiet sleeps",
       {
           {Step::Quiet, 0},  // nothing painted yet
           {Step::Paint, 1},
           {Step::Quiet, 2, 52},  // five seconds from the first quiet sleep
           {Step::Quiet, 30, 52},  // a later quiet sleep keeps that time
           {Step::Take, 51, 52, kNothing},
           {Step::Paint, 51},  // a frame came: the wait starts again
           {Step::Take, 52, {}, kNothing},
           {Step::Quiet, 60, 110},
           {Step::Take, 110, {}, kBoth},
           {Step::Quiet, 120},  // nothing painted since
           {Step::Take, 200, {}, kNothing},
       }},
      {"frames without end after an input",
       {
           {Step::Input, 0},
           {Step::Paint, 1},
           {Step::Take, 49, {}, kNothing},
           {Step::Paint, 49},
           {Step::Take, 50, {}, kBuffers},
           {Step::Paint, 51},  // the frames go on, with no input since
           {Step::Take, 200, {}, kNothing},
           {Step::Input, 210},  // a click, and frames again
           {Step::Paint, 211},
           {Step::Take, 259, {}, kNothing},
           {Step::Input, 259},  // the next click waits again
           {Step::Take, 300, {}, kNothing},
           {Step::Take, 309, {}, kBuffers},
           {Step::Quiet, 310, 360},  // the frames stopped: the still parts wait
           {Step::Take, 360, {}, kStillParts},
       }},
      {"asked",
       {
           {Step::Soon, 0},
           {Step::Take, 1, {}, kNothing},  // nothing painted since the last time
           {Step::Paint, 2},
           {Step::Take, 3, {}, kBuffers},
           {Step::Take, 4, {}, kNothing},  // once for each request
           {Step::Quiet, 6, 56},  // the window stands still after it
           {Step::Take, 56, {}, kBoth},
       }},
      {"asked with the still parts",
       {
           {Step::Paint, 0},
           {Step::SoonWithStillParts, 1},
           {Step::Take, 2, {}, kBuffers},  // frames still on their way: the buffers alone
           {Step::Paint, 3},
           {Step::Take, 4, {}, kBoth, true},  // the first quiet sleep, seconds early
           {Step::Take, 5, {}, kNothing, true},  // once for each request
           {Step::Paint, 6},
           {Step::Quiet, 7, 57},  // later still parts wait for the quiet rule again
           {Step::Take, 8, 57, kNothing, true},
           {Step::Take, 57, {}, kBoth, true},
       }},
  };
  const auto s = [](int seconds_x10) { return at(seconds_x10 * 100); };
  for (const Case& c : cases) {
    GiveBack rule;
    for (const Step& step : c.steps) {
      Now given;
      if (step.what == Step::Paint) rule.painted();
      if (step.what == Step::Quiet) rule.quiet(s(step.at_x10));
      if (step.what == Step::Input) rule.input(s(step.at_x10));
      if (step.what == Step::Soon) rule.soon();
      if (step.what == Step::SoonWithStillParts) rule.soon(true);
      if (step.what == Step::Take) given = rule.take(s(step.at_x10), step.quiet);
      EXPECT_EQ(given, step.given) << c.name << " at " << step.at_x10;
      EXPECT_EQ(rule.due(), step.due_x10 ? std::optional<Instant>(s(*step.due_x10)) : std::nullopt)
          << c.name << " at " << step.at_x10;
    }
  }
}

// Nanoseconds decide: 500,001 ns is over 500 µs though it prints as 500.
TEST(FrameTurn, SlowPulseLineFromJustOver500Microseconds) {
  using std::chrono::nanoseconds;
  const struct {
    nanoseconds took;
    std::optional<std::string> line;
  } cases[] = {
      {nanoseconds(499'999), std::nullopt}, {nanoseconds(500'000), std::nullopt},
      {nanoseconds(500'001), "pulse 500"},  {nanoseconds(500'999), "pulse 500"},
      {nanoseconds(12'345'678), "pulse 12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(slow_pulse_line(c.took), c.line) << c.took.count();
}

}  // namespace
}  // namespace dori_ui::app
