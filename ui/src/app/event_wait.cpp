#include "app/event_wait.hpp"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

// Xlib last: its macros would clash with the project's headers.
#include <X11/Xlib.h>

#include "dori/clock.hpp"

namespace dori_ui::app {

EventWait::EventWait() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventWait::~EventWait() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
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
