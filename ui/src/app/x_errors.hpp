#pragma once
// Xlib's default error handler ends the process. A window destroyed from
// outside (another client's XDestroyWindow, a window manager that went
// down) makes the next request about it fail with BadWindow or
// BadDrawable: while a `Guard` lives such errors are noted instead, so that
// the window closes and the program goes on; any other error goes to the
// handler that was in place before (SDL's, which ends the process).

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace dori_ui::app::x_errors {

class Guard {
 public:
  Guard();
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool installed_ = false;
};

// The X window of an SDL window on the X11 driver; 0 on any other.
std::uint64_t x_window_of(SDL_Window* window);

// Learns the GLX extension's error numbers from the window's display, so
// that GLX's BadDrawable and BadWindow about a gone window are noted too.
void learn_extensions(SDL_Window* window);

// Whether the window is still there, asked of the X server (one round
// trip); true on any other driver. A gone window is noted as one an error
// was about, so that it closes at the loop's next turn. SDL waits for a
// window it maps to be mapped, for ever when the window is gone: ask this
// before it shows or restores one.
bool exists(SDL_Window* window);

// The resource ids the noted errors were about since the last call.
std::vector<std::uint64_t> take_gone();

}  // namespace dori_ui::app::x_errors
