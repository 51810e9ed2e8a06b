#pragma once
// Work a painter did in a paint that a frame step would otherwise have
// done (the arcade's frame, left to the card's paint to be drawn straight
// onto the window): the window's pace counts it as the step's, so the next
// paint is held no longer for it than when the step did it. On the UI
// thread.

#include <chrono>

namespace dori_ui::paint {

void add_step_work(std::chrono::nanoseconds work);
// What was added since the last call; none after it.
std::chrono::nanoseconds take_step_work();

}  // namespace dori_ui::paint
