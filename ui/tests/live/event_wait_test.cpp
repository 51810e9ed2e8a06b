// The loop's wait on a real X connection under Xvfb: what ends it, and
// that it sleeps until then.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/event_wait.hpp"
#include "dori/clock.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

// SDL's video and a hidden window on the X server while it lives.
struct HiddenWindow {
  const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_Window* const window = up ? SDL_CreateWindow("dori-event-wait", 0, 0, 40, 30, SDL_WINDOW_HIDDEN) : nullptr;
  ~HiddenWindow() {
    if (window) SDL_DestroyWindow(window);
    if (up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// Whether the thread sleeps in the wait's own system call (its
// /proc/.../syscall names the call it is blocked in, "running" otherwise).
bool sleeps_in_ppoll(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  return in >> number && number == SYS_ppoll;
}

struct Ender {
  const char* name;
  // Run on another thread once the wait sleeps; the event it ends the wait with.
  std::function<void(EventWait&, SDL_Window*, Uint32 user)> act;
  std::function<bool(const SDL_Event&, Uint32 user)> ends_with;
};

// A wait without end sleeps on the X connection and the wake-up descriptor
// (never polling), and each of them alone ends it with its event: a wake-up
// after an event pushed from another thread, as the loop's wake callback
// does, and a message another X client sends the window.
TEST(LiveEventWait, AWaitSleepsUntilAWakeUpOrAnXEventEndsItWithItsEvent) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const HiddenWindow hidden;
  SDL_Window* window = hidden.window;
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const Uint32 user = SDL_RegisterEvents(1);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  const Ender enders[] = {
      {"a wake-up after a pushed event",
       [](EventWait& wait, SDL_Window*, Uint32 type) {
         SDL_Event e{};
         e.type = type;
         SDL_PushEvent(&e);
         wait.wake();
       },
       [](const SDL_Event& e, Uint32 type) { return e.type == type; }},
      {"another client's message",
       [](EventWait&, SDL_Window* w, Uint32) { EXPECT_TRUE(testing::send_client_message(testing::x_window_of(w))); },
       [](const SDL_Event& e, Uint32) { return e.type == SDL_SYSWMEVENT; }},
  };
  for (const Ender& ender : enders) {
    SCOPED_TRACE(ender.name);
    EventWait wait;
    wait.watch(window);
    ASSERT_TRUE(wait.on_display());
    SDL_PumpEvents();
    SDL_Event e;
    while (take_queued(e)) {
    }
    const pid_t loop = static_cast<pid_t>(::syscall(SYS_gettid));
    std::thread other([&] {
      while (!sleeps_in_ppoll(loop)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ender.act(wait, window, user);
    });
    // A wait that missed its ender would end at this instant, far off.
    const Instant far = dori::clock::steady_now() + std::chrono::seconds(60);
    bool ended = false;
    while (!ended && wait.next(e, far)) ended = ender.ends_with(e, user);
    other.join();
    EXPECT_TRUE(ended) << "the wait was not ended by it";
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

// An instant ends a wait no earlier than it; an event already queued ends
// it at once, also once its instant has passed, and so does one the
// connection brings.
TEST(LiveEventWait, AnInstantEndsTheWaitNoEarlierAndAQueuedEventBeforeIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const HiddenWindow hidden;
  SDL_Window* window = hidden.window;
  ASSERT_NE(window, nullptr) << SDL_GetError();
  EventWait wait;
  wait.watch(window);
  ASSERT_TRUE(wait.on_display());
  SDL_Event e;
  while (wait.next(e, dori::clock::steady_now())) {
  }
  for (const auto span : {std::chrono::microseconds(300), std::chrono::microseconds(2500)}) {
    const Instant until = dori::clock::steady_now() + span;
    EXPECT_FALSE(wait.next(e, until));
    EXPECT_GE(dori::clock::steady_now(), until) << span.count() << " us";
  }
  const Uint32 user = SDL_RegisterEvents(1);
  SDL_Event pushed{};
  pushed.type = user;
  SDL_PushEvent(&pushed);
  ASSERT_TRUE(wait.next(e, dori::clock::steady_now() - std::chrono::seconds(1)));
  EXPECT_EQ(e.type, user);
  // A loop whose every wait is already due still reads what comes on the
  // connection.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  ASSERT_TRUE(testing::send_client_message(testing::x_window_of(window)));
  const Instant far = dori::clock::steady_now() + std::chrono::seconds(60);
  bool read = false;
  while (!read && dori::clock::steady_now() < far) {
    read = wait.next(e, dori::clock::steady_now() - std::chrono::milliseconds(1)) && e.type == SDL_SYSWMEVENT;
  }
  EXPECT_TRUE(read) << "the message was never read";
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

}  // namespace
}  // namespace dori_ui::app
