#pragma once
// The frame pulse: the one routine that moves the interface forward in time
// (posted tasks, animation steps and their actions, restyle and layout) and
// says how long the loop may sleep until the next pulse.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The trace's state lines, written every 300th pulse while the trace is
// open: "running gate=<open> anim#i(cycle <ms> ms, cycles <n>, values|actions
// only)... timer#i..." cut to 300 characters after "gate=...", and
// "paint_requests <count>x <key> | ..." with the 14 highest counts.
std::string running_line(const ui::Ui& ui, bool gate_open);
std::string paint_requests_line(std::vector<std::pair<std::string, std::uint32_t>> counts);

}  // namespace dori_ui::anim
