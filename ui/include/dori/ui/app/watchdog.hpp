#pragma once
// Ends the process 10 s after quitting began, whatever exit step is stuck.

namespace dori_ui::app {

// The watchdog's body: sleeps 10 s, writes one line to standard error and
// ends the process with code 0 without running exit handlers (other threads
// may still be inside them).
[[noreturn]] void close_watchdog();

// Starts close_watchdog on a detached thread named "exit-deadline"; a thread
// that cannot be started leaves the quit without a watchdog.
void start_close_watchdog();

// What the loop starts when quitting: start_close_watchdog unless replaced.
// A process that goes on after a quit (a test run) replaces it. Returns the
// one replaced.
using QuitWatchdog = void (*)();
QuitWatchdog set_quit_watchdog(QuitWatchdog starter);
void start_quit_watchdog();

}  // namespace dori_ui::app
