#pragma once
// The application's exit steps, kept for the UI thread and run at most once
// when the interface ends.

#include <functional>

namespace dori_ui::app {

// Puts the steps into the calling thread's slot, releasing any earlier ones.
void set_exit_hook(std::function<void()> hook);

// Takes the steps out of the calling thread's slot and runs them; nothing
// when the slot is empty, so they run once however often this is called.
void run_exit_hook();

}  // namespace dori_ui::app
