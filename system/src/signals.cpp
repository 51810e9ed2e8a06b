#include "dori/system/signals.hpp"

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

#include "dori/system/game/instant_play.hpp"

namespace dori_system::signals {
namespace {

std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP};

// Posted by the handler (sem_post is async-signal-safe), so the watcher
// sleeps until a signal comes instead of waking every 100 ms. Never
// destroyed: the detached watcher may still wait on it at exit.
sem_t g_wake;
[[maybe_unused]] const int g_wake_ready = ::sem_init(&g_wake, 0, 0);

void wait_for_signal() {
  while (::sem_wait(&g_wake) != 0 && errno == EINTR) {
  }
}

}  // namespace

void on_signal(int signal) {
  g_pending.store(signal);
  ::sem_post(&g_wake);
}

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
    wait_for_signal();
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
