#include "dori/thread.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace dori::thread {
namespace {

std::mutex g_handler_mutex;
PanicHandler g_handler;
thread_local std::optional<std::string> t_name;

std::string describe_current_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

void report(const std::string& what) {
  PanicHandler handler;
  {
    std::lock_guard lock(g_handler_mutex);
    handler = g_handler;
  }
  if (handler) {
    try {
      handler(current_name(), what);
    } catch (...) {
      // A failing handler must not take the thread down with it.
    }
  }
}

}  // namespace

void set_panic_handler(PanicHandler handler) {
  std::lock_guard lock(g_handler_mutex);
  g_handler = std::move(handler);
}

bool guard(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    report(describe_current_exception());
    return false;
  }
}

void set_current_name(const std::string& name) {
  t_name = name;
  std::string system_name = name.substr(0, 15);
  pthread_setname_np(pthread_self(), system_name.c_str());
}

std::string current_name() {
  if (t_name) return *t_name;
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

}  // namespace dori::thread
