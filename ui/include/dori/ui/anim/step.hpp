#pragma once
// Stepping the animations once per frame: the animation clock, cycles and
// reversing, evaluating a record at a time, and the actions that fall due.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/anim/animation.hpp"

namespace dori_ui::anim {

// The time base of the animation step.
struct Clock {
  std::optional<dori::clock::SteadyTime> first;     // the first pulse
  std::optional<dori::clock::SteadyTime> previous;  // the previous pulse
  double planned_wait_ms = 0;  // the idle wait the previous pulse planned
  std::uint64_t pulses = 0;     // +1 a pulse
  // The frame clock: the sum of the steps, in nanoseconds (16 ms a pulse
  // in fixed-step mode).
  std::uint64_t elapsed_ns = 0;

  // The step of this pulse in ms: 16 in fixed-step mode, 0 at the first
  // pulse, else the time since the previous pulse but at most the planned
  // wait plus 250 ms.
  double advance(dori::clock::SteadyTime now, bool fixed_step);
};

// An action queued by a step; a key-frame action carries its record's run
// counter and runs only when the counter has not moved since.
struct QueuedAction {
  Action action;
  std::shared_ptr<std::uint32_t> counter;
  std::uint32_t seen = 0;
};

// Steps every running top-level record and returns the due actions in order.
std::vector<QueuedAction> step_animations(ui::Ui& ui, bool fixed_step);
// Runs the actions whose guard still holds, in order.
void run_actions(ui::Ui& ui, std::vector<QueuedAction> actions);
// Whether a record without a parent is running.
bool busy(const ui::Ui& ui);

// Writes the values of the record at local time t and collects the key-frame
// actions the play head passed.
void apply_at(ui::Ui& ui, std::size_t index, AnimationKind kind, bool reversed, std::vector<Action>& actions,
              double t);
// The key frames of the current run, made by the factory (or copied) once.
std::vector<KeyFrame> resolve_key_frames(ui::Ui& ui, std::size_t index);
// The same, shared with the record rather than copied; none for no record.
std::shared_ptr<const std::vector<KeyFrame>> resolved_frames(ui::Ui& ui, std::size_t index);
// The property's current value; a stale node reads 0 (scales 1).
double read_property(const Target& target, ui::Ui& ui);
// Forgets which key frames fired, for the record and a composite's children.
void cycle_done(ui::Ui& ui, std::size_t index);
// Stops the record, queues its finish action and its children's, resets it.
void finish(ui::Ui& ui, std::size_t index, std::vector<QueuedAction>& queue);
// The start value a key value's property has now.
Value start_value(ui::Ui& ui, const Target& target, const Value& sample);

}  // namespace dori_ui::anim
