#pragma once
// SIGTERM, SIGINT and SIGHUP: the handler only records the signal; a watcher
// thread releases the waiting game of instant play and then lets the signal
// end the process.

#include "dori/result.hpp"

namespace dori_system::signals {

// The handler: stores the signal number, nothing else.
void on_signal(int signal);

// Installs `on_signal` for SIGTERM, SIGINT and SIGHUP.
dori::Status install();

// The watcher loop (thread "instant-play-shutdown"): sleeps until a signal
// is recorded, then releases the waiting game, restores the default action
// and raises the signal again. Never returns.
[[noreturn]] void watch();

}  // namespace dori_system::signals
