#pragma once
// The loop's sleep until the next event. SDL's own wait reads the X
// connection three or four times a call and once more each time it wakes
// (each read two failed receives on an idle connection with a request
// unanswered), and a thread's wake-up travels to the X server and back as
// a client message. On X11 the loop sleeps on the connection and a wake-up
// descriptor of its own instead, and SDL reads the connection only when it
// has something; elsewhere SDL waits.
//
// SDL queues an event pushed from another thread (an audio device plugged
// in, a worker's wake-up) after its filters ran, and wakes only its own
// wait. Once the wait sleeps on the connection, a filter of its own
// queues such an event itself and then wakes the loop; SDL_PushEvent then
// returns 0 to that thread ("filtered"), the event queued. Event watches
// see only the events made on the loop's thread.

#include <SDL.h>

#include <atomic>
#include <optional>
#include <thread>

#include "dori/ui/app/frame_turn.hpp"

namespace dori_ui::app {

class EventWait {
 public:
  EventWait();
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // Sleeps on the X connection of this window's display from now on (a
  // window of another video driver leaves SDL waiting).
  void watch(SDL_Window* window);
  // Whether the wait sleeps on the X connection.
  bool on_display() const { return display_fd_ >= 0; }
  // The first event of SDL's queue, once there is one; false when the
  // instant (none: no end) came first, never before it.
  bool next(SDL_Event& e, const std::optional<Instant>& until);

 private:
  static int hand_over(void*, SDL_Event* e);
  // From any thread: a wait in progress returns, and the next one if none is.
  void wake();
  bool sdl_next(SDL_Event& e, const std::optional<Instant>& until);

  int wake_fd_ = -1;
  // The thread that waits: its own pushes are queued before it looks.
  std::atomic<std::thread::id> loop_{std::this_thread::get_id()};
  void* display_ = nullptr;  // Xlib's Display, SDL's connection
  int display_fd_ = -1;
};

// The first event already in SDL's queue, without reading the connection.
bool take_queued(SDL_Event& e);

}  // namespace dori_ui::app
