#include "app/event_wait.hpp"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <vector>

// Xlib last: its macros would clash with the project's headers.
#include <X11/Xlib.h>

#include "dori/clock.hpp"
#include "dori/immortal.hpp"

namespace dori_ui::app {
namespace {

// The wait that sleeps on the connection, to which the filter hands the
// events other threads push, and the filter set before the wait's own.
struct Pushes {
  std::mutex mutex;
  EventWait* waiter = nullptr;
  SDL_EventFilter before = nullptr;
  void* before_data = nullptr;
};

Pushes& pushes() {
  // SDL's threads may still push while the process exits.
  static dori::Immortal<Pushes> p;
  return *p;
}

// Setting a filter drops every event SDL has queued (a window's first
// events among them): they are taken out first and queued again after it,
// a window-system message with its own copy of the message.
void set_filter_keeping_queue(SDL_EventFilter filter, void* data) {
  std::vector<SDL_Event> queued;
  std::vector<SDL_SysWMmsg> messages;
  SDL_Event e;
  while (take_queued(e)) {
    if (e.type == SDL_SYSWMEVENT && e.syswm.msg) messages.push_back(*e.syswm.msg);
    queued.push_back(e);
  }
  SDL_SetEventFilter(filter, data);
  std::size_t message = 0;
  for (SDL_Event& kept : queued) {
    if (kept.type == SDL_SYSWMEVENT && kept.syswm.msg) kept.syswm.msg = &messages[message++];
  }
  if (!queued.empty()) (void)SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_ADDEVENT, 0, 0);
}

// The filter `ours` set unless it is, the one set before it kept.
void set_filter(SDL_EventFilter ours) {
  SDL_EventFilter current = nullptr;
  void* current_data = nullptr;
  const bool set = SDL_GetEventFilter(&current, &current_data) == SDL_TRUE;
  if (set && current == ours) return;
  {
    Pushes& p = pushes();
    const std::lock_guard hold(p.mutex);
    p.before = set ? current : nullptr;
    p.before_data = set ? current_data : nullptr;
  }
  // Outside the lock: SDL sets a filter under its filters' lock, and calls
  // the filter holding it.
  set_filter_keeping_queue(ours, nullptr);
}

}  // namespace

EventWait::EventWait() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Set before the loop's wake-ups can be pushed from other threads: one
  // pushed while the filter is set would be dropped with the queue.
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) set_filter(&EventWait::hand_over);
}

EventWait::~EventWait() {
  {
    Pushes& p = pushes();
    const std::lock_guard hold(p.mutex);
    if (p.waiter == this) p.waiter = nullptr;
  }
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

// SDL calls it for every pushed event, on the pushing thread, before it
// queues the event.
int EventWait::hand_over(void*, SDL_Event* e) {
  Pushes& p = pushes();
  SDL_EventFilter before = nullptr;
  void* before_data = nullptr;
  {
    const std::lock_guard hold(p.mutex);
    before = p.before;
    before_data = p.before_data;
  }
  if (before && before(before_data, e) == 0) return 0;
  const std::lock_guard hold(p.mutex);
  EventWait* waiter = p.waiter;
  if (!waiter || waiter->loop_.load(std::memory_order_relaxed) == std::this_thread::get_id()) return 1;
  // Queued before the wake-up, so that the loop finds it when it wakes: a
  // wake-up before SDL queued it could find the queue still empty, and the
  // loop would sleep again with the event on its way.
  if (SDL_PeepEvents(e, 1, SDL_ADDEVENT, 0, 0) != 1) return 1;
  waiter->wake();
  return 0;
}

void EventWait::wake() {
  // The counter saturates long before a loop would miss a wake-up; a full
  // one wakes the wait as well.
  if (wake_fd_ >= 0) (void)::eventfd_write(wake_fd_, 1);
}

void EventWait::watch(SDL_Window* window) {
  if (display_fd_ >= 0 || wake_fd_ < 0 || !window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
    return;
  }
  display_ = info.info.x11.display;
  display_fd_ = ConnectionNumber(info.info.x11.display);
  loop_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  set_filter(&EventWait::hand_over);
  Pushes& p = pushes();
  const std::lock_guard hold(p.mutex);
  p.waiter = this;
}

bool take_queued(SDL_Event& e) { return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1; }

// SDL counts a timeout in whole milliseconds from a truncated start and may
// give up nearly 1 ms early; then the wait goes on, so a turn paced for an
// instant never comes before it (and a frame is not turned twice).
bool EventWait::sdl_next(SDL_Event& e, const std::optional<Instant>& until) {
  const ControlFlow flow{until};
  for (;;) {
    const int timeout = wait_timeout_ms(flow, dori::clock::steady_now());
    if (timeout < 0) return SDL_WaitEvent(&e) == 1;
    if (SDL_WaitEventTimeout(&e, timeout) == 1) return true;
    if (timeout == 0 || dori::clock::steady_now() >= *until) return false;
  }
}

bool EventWait::next(SDL_Event& e, const std::optional<Instant>& until) {
  if (display_fd_ < 0) return sdl_next(e, until);
  loop_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  auto* display = static_cast<Display*>(display_);
  // The requests still buffered go out before the sleep; events a reply's
  // read queued inside Xlib (this thread's or another's) would never make
  // the connection readable: SDL reads them out first.
  XFlush(display);
  bool read = XEventsQueued(display, QueuedAlready) > 0;
  // Also an instant already past looks at the connection once.
  bool looked = false;
  for (;;) {
    if (read) SDL_PumpEvents();
    if (take_queued(e)) return true;
    const Instant now = dori::clock::steady_now();
    if (looked && until && now >= *until) return false;
    looked = true;
    std::array<pollfd, 2> fds{{{display_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}}};
    std::optional<timespec> left;
    if (until) {
      // Rounded up to the microsecond: the wait never ends before the instant.
      const auto us = std::max<long long>(0, std::chrono::ceil<std::chrono::microseconds>(*until - now).count());
      left = timespec{static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000) * 1000};
    }
    const int ready = ::ppoll(fds.data(), fds.size(), left ? &*left : nullptr, nullptr);
    if ((ready < 0 && errno != EINTR) || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      // A connection that cannot be waited on: SDL waits from now on.
      display_fd_ = -1;
      return sdl_next(e, until);
    }
    if ((fds[1].revents & POLLIN) != 0) {
      eventfd_t count = 0;
      (void)::eventfd_read(wake_fd_, &count);
    }
    // A wake-up alone brings an event pushed to SDL's queue: the connection
    // is read again only when it has something (or Xlib took it meanwhile).
    read = (fds[0].revents & POLLIN) != 0 || XEventsQueued(display, QueuedAlready) > 0;
  }
}

}  // namespace dori_ui::app
