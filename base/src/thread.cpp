#include "dori/thread.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "dori/immortal.hpp"

namespace dori::thread {
namespace {

std::mutex g_handler_mutex;
// Threads failing while the process exits may still read it.
Immortal<PanicHandler> g_handler;
// The thread's own name, held without the heap: a thread still running at
// exit leaves nothing allocated behind.
struct ThreadName {
  std::array<char, 64> text{};
  std::size_t size = 0;
  bool set = false;
};
thread_local ThreadName t_name;
// Where the failure being reported was caught: the caller's text, for as
// long as the report runs.
thread_local const std::string* t_place = nullptr;
// The niceness this thread was lowered to, once it was.
thread_local std::optional<int> t_behind;

std::string describe_current_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

void report(const std::string& what, const std::string& place) {
  t_place = &place;
  PanicHandler handler;
  {
    std::lock_guard lock(g_handler_mutex);
    handler = *g_handler;
  }
  if (handler) {
    try {
      handler(current_name(), what);
    } catch (...) {
      // A failing handler must not take the thread down with it.
    }
  }
  t_place = nullptr;
}

}  // namespace

void set_panic_handler(PanicHandler handler) {
  std::lock_guard lock(g_handler_mutex);
  *g_handler = std::move(handler);
}

PanicHandler panic_handler() {
  std::lock_guard lock(g_handler_mutex);
  return *g_handler;
}

bool guard(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    report(describe_current_exception(), {});
    return false;
  }
}

void report_caught(const std::string& place) { report(describe_current_exception(), place); }

const std::string& panic_place() {
  static const std::string none;
  return t_place ? *t_place : none;
}

void set_current_name(const std::string& name) {
  t_name.size = std::min(name.size(), t_name.text.size());
  std::copy_n(name.begin(), t_name.size, t_name.text.begin());
  t_name.set = true;
  std::string system_name = name.substr(0, 15);
  pthread_setname_np(pthread_self(), system_name.c_str());
}

int run_behind_interactive() {
  constexpr int kSteps = 10;
  constexpr int kNicest = 19;
  if (t_behind) return *t_behind;
  // On Linux the niceness of a thread id is that thread's alone.
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, tid);
  if (now == -1 && errno != 0) return 0;
  const int behind = std::min(now + kSteps, kNicest);
  t_behind = setpriority(PRIO_PROCESS, tid, behind) == 0 ? behind : now;
  // A new thread starts at its creator's niceness and is often placed on
  // the creator's core ahead of it; lowered, it still keeps that core up to
  // the next scheduler tick (4 ms at 250 Hz) unless it gives it back now.
  if (*t_behind > now) sched_yield();
  return *t_behind;
}

std::string current_name() {
  if (t_name.set) return std::string(t_name.text.data(), t_name.size);
  if (static_cast<pid_t>(syscall(SYS_gettid)) == getpid()) return "main";
  return "?";
}

Status spawn_detached(std::string name, std::function<void()> work) {
  try {
    std::thread t([name = std::move(name), work = std::move(work)]() mutable {
      if (!name.empty()) set_current_name(name);
      guard(work);
    });
    t.detach();
    return ok();
  } catch (const std::system_error& e) {
    return Error::io(e.code(), "couldn't start a thread");
  }
}

Status spawn_behind(std::string name, std::function<void()> work) {
  return spawn_detached(std::move(name), [work = std::move(work)] {
    (void)run_behind_interactive();
    work();
  });
}

}  // namespace dori::thread
