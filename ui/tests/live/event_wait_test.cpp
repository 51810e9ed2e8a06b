// The loop's wait on a real X connection under Xvfb: what ends it, and
// that it sleeps until then.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/event_wait.hpp"
#include "dori/clock.hpp"
#include "dori/ui/app/run.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

// SDL's video and a hidden window on the X server while it lives.
struct HiddenWindow {
  const bool up = (keep_process_signals(), SDL_InitSubSystem(SDL_INIT_VIDEO) == 0);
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
  std::function<void(SDL_Window*, Uint32 user)> act;
  std::function<bool(const SDL_Event&, Uint32 user)> ends_with;
};

// A wait without end sleeps on the X connection and the wake-up descriptor
// (never polling), and each of them alone ends it with its event: an event
// pushed from another thread (as the loop's wake callback and SDL's audio
// thread push them) and a message another X client sends the window.
TEST(LiveEventWait, AWaitSleepsUntilAPushedEventOrAnXEventEndsItWithItsEvent) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const HiddenWindow hidden;
  SDL_Window* window = hidden.window;
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const Uint32 user = SDL_RegisterEvents(1);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  const Ender enders[] = {
      {"an event pushed from another thread",
       [](SDL_Window*, Uint32 type) {
         SDL_Event e{};
         e.type = type;
         EXPECT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
       },
       [](const SDL_Event& e, Uint32 type) { return e.type == type; }},
      {"another client's message",
       [](SDL_Window* w, Uint32) { EXPECT_TRUE(testing::send_client_message(testing::x_window_of(w))); },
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
      ender.act(window, user);
    });
    // A wait that missed its ender would end at this instant, far off.
    const Instant far = dori::clock::steady_now() + std::chrono::seconds(60);
    bool ended = false;
    while (!ended && wait.next(e, far)) ended = ender.ends_with(e, user);
    other.join();
    EXPECT_TRUE(ended) << "the wait was not ended by it";
    // The event is queued when the far instant comes: found only then, it
    // did not end the wait.
    EXPECT_LT(dori::clock::steady_now(), far) << "the wait ran to its far instant";
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

// Events another thread pushes one at a time, each once the previous one
// was taken: every other one once the loop sleeps, the others at whatever
// point of its turn the loop is. Each ends a wait by itself; a wake-up
// that came before SDL queued its event would find the queue empty, and
// the loop would sleep past the event until the far instant.
TEST(LiveEventWait, EveryEventPushedFromAnotherThreadEndsAWait) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const HiddenWindow hidden;
  ASSERT_NE(hidden.window, nullptr) << SDL_GetError();
  EventWait wait;
  wait.watch(hidden.window);
  ASSERT_TRUE(wait.on_display());
  SDL_Event e;
  while (wait.next(e, dori::clock::steady_now())) {
  }
  const Uint32 user = SDL_RegisterEvents(1);
  constexpr int kPushes = 300;
  const pid_t loop = static_cast<pid_t>(::syscall(SYS_gettid));
  std::atomic<int> taken{0};
  std::atomic<bool> over{false};
  std::thread pusher([&] {
    for (int i = 0; i < kPushes && !over; ++i) {
      while (!over && taken.load() < i) std::this_thread::sleep_for(std::chrono::microseconds(100));
      while (!over && i % 2 == 0 && !sleeps_in_ppoll(loop)) std::this_thread::sleep_for(std::chrono::microseconds(100));
      SDL_Event pushed{};
      pushed.type = user;
      pushed.user.code = i;
      EXPECT_GE(SDL_PushEvent(&pushed), 0) << SDL_GetError();
    }
  });
  const Instant far = dori::clock::steady_now() + std::chrono::seconds(60);
  while (taken.load() < kPushes && wait.next(e, far)) {
    if (e.type != user) continue;
    EXPECT_EQ(e.user.code, taken.load());
    taken.fetch_add(1);
  }
  over = true;
  pusher.join();
  EXPECT_EQ(taken.load(), kPushes) << "a pushed event waited for the far instant";
}

// The refusal of the filter the test sets before the wait's.
Uint32 g_refused = 0;
int refuse(void*, SDL_Event* e) { return e->type == g_refused ? 0 : 1; }

// SDL drops its whole queue when a filter is set: what it held when the
// wait set its own is queued again, an event and a message of another X
// client with its content. A filter set before the wait's still refuses
// its events, pushed on the loop's thread or another.
TEST(LiveEventWait, TheWaitKeepsWhatSDLQueuedAndTheFilterSetBeforeIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const HiddenWindow hidden;
  SDL_Window* window = hidden.window;
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  const Uint32 kept = SDL_RegisterEvents(2);
  g_refused = kept + 1;
  SDL_SetEventFilter(&refuse, nullptr);
  SDL_Event e{};
  e.type = kept;
  e.user.code = 7;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  ASSERT_TRUE(testing::send_client_message(testing::x_window_of(window)));
  const auto far = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool message_queued = false;
  while (!message_queued && std::chrono::steady_clock::now() < far) {
    SDL_PumpEvents();
    message_queued = SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1;
  }
  ASSERT_TRUE(message_queued);
  {
    EventWait wait;
    wait.watch(window);
    ASSERT_TRUE(wait.on_display());
    bool event = false;
    bool message = false;
    while (wait.next(e, dori::clock::steady_now() - std::chrono::seconds(1))) {
      event = event || (e.type == kept && e.user.code == 7);
      message = message || (e.type == SDL_SYSWMEVENT && testing::client_message_window(e) == testing::x_window_of(window));
    }
    EXPECT_TRUE(event) << "the event queued before the wait";
    EXPECT_TRUE(message) << "the X client's message queued before the wait";
    SDL_Event refused{};
    refused.type = g_refused;
    EXPECT_EQ(SDL_PushEvent(&refused), 0);
    std::thread other([&] {
      SDL_Event pushed = refused;
      EXPECT_EQ(SDL_PushEvent(&pushed), 0);
      pushed.type = kept;
      pushed.user.code = 8;
      EXPECT_EQ(SDL_PushEvent(&pushed), 0) << "the wait queues it itself";
    });
    other.join();
    ASSERT_TRUE(wait.next(e, dori::clock::steady_now() + std::chrono::seconds(60)));
    while (e.type != kept && wait.next(e, dori::clock::steady_now() + std::chrono::seconds(60))) {
      EXPECT_NE(e.type, g_refused);
    }
    EXPECT_EQ(e.type, kept);
    EXPECT_EQ(e.user.code, 8);
  }
  SDL_SetEventFilter(nullptr, nullptr);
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
