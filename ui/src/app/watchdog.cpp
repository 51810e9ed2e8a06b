#include "dori/ui/app/watchdog.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "dori/clock.hpp"
#include "dori/core/log_file.hpp"
#include "dori/thread.hpp"

namespace dori_ui::app {

void close_watchdog() {
  dori::clock::sleep(std::chrono::seconds(10));
  std::fputs("[ui] closing took over 10 s, ending the process\n", stderr);
  // What was logged before is written out first, unless the writer is what
  // is stuck.
  (void)dori_core::flush_log_within(std::chrono::seconds(2));
  std::fflush(stderr);
  std::fflush(stdout);
  // exit() would run static destructors under threads still using them.
  ::_exit(0);
}

void start_close_watchdog() {
  [[maybe_unused]] const dori::Status started = dori::thread::spawn_detached("exit-deadline", [] { close_watchdog(); });
}

namespace {
std::atomic<QuitWatchdog> quit_watchdog{&start_close_watchdog};
}  // namespace

QuitWatchdog set_quit_watchdog(QuitWatchdog starter) { return quit_watchdog.exchange(starter); }

void start_quit_watchdog() {
  if (const QuitWatchdog starter = quit_watchdog.load()) starter();
}

}  // namespace dori_ui::app
