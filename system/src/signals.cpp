#include "dori/system/signals.hpp"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>

#include "dori/system/game/instant_play.hpp"

namespace dori_system::signals {
namespace {

std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP};

// 100 ms of real time; an interrupted sleep goes on with the time left.
void nap() {
  timespec left{0, 100'000'000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

void on_signal(int signal) { g_pending.store(signal); }

dori::Status install() {
  struct sigaction action {};
  action.sa_handler = &on_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : kHandled) {
    if (::sigaction(sig, &action, nullptr) != 0) return dori::Error::from_errno().wrap("Couldn't install the signal handler");
  }
  return dori::ok();
}

void watch() {
  for (;;) {
    nap();
    const int sig = g_pending.load();
    if (sig == 0) continue;
    if (auto service = game::InstantPlay::current()) service->release();
    ::signal(sig, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
  }
}

}  // namespace dori_system::signals
