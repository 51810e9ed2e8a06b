#pragma once
// The frame pulse: the one routine that moves the interface forward in time
// (posted tasks, animation steps and their actions, restyle and layout) and
// says how long the loop may sleep until the next pulse.

#include <chrono>
#include <optional>

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::anim {

// Runs one pulse; true while something still runs. The wait until the next
// pulse is left in Ui::pulse_wake_delay (none: sleep until an event).
bool pulse(ui::Ui& ui, bool fixed_step);

// The wake rule over the running animations: 16 ms while values animate,
// 33 ms for those the render gate manages, and for timelines and pauses
// that only fire actions the time until the next action (4 ms to 60 s).
std::optional<double> pulse_wait_ms(const ui::Ui& ui);

}  // namespace dori_ui::anim
