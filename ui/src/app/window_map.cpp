#include "app/window_map.hpp"

#include "app/x_errors.hpp"

#include <SDL_syswm.h>
#include <poll.h>

#include <chrono>
#include <cstdio>

// Xlib last: its macros would clash with the project's headers.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace dori_ui::app {
namespace {

// The window's map, taken from the queue as SDL's own wait takes it.
Bool is_map_of(Display*, XEvent* e, XPointer window) {
  return e->type == MapNotify && e->xmap.window == *reinterpret_cast<const Window*>(window) ? True : False;
}

// Whether the window is mapped, mapping an unmapped X11 window and waiting
// at most `kMapWait` for it; true at once on another video driver (SDL's
// own call then). A window the server does not know is not.
bool mapped_within_bound(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  Window w = info.info.x11.window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, w, &attributes) == 0) return false;
  if (attributes.map_state != IsUnmapped) return true;
  XMapRaised(display, w);
  // The X server's time, whatever clock the process reads otherwise.
  const auto deadline = std::chrono::steady_clock::now() + kMapWait;
  for (;;) {
    // Sends the map first, then reads what has come.
    XEvent map;
    if (XCheckIfEvent(display, &map, is_map_of, reinterpret_cast<XPointer>(&w)) == True) {
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    (void)::poll(&readable, 1, static_cast<int>(left));
  }
  const char* title = SDL_GetWindowTitle(window);
  std::fprintf(stderr, "[ui] the window manager has not mapped \"%s\" within %lld ms: it shows once mapped\n",
               title ? title : "", static_cast<long long>(kMapWait.count()));
  return false;
}

}  // namespace

void show_window(SDL_Window* window) {
  if (!x_errors::exists(window)) return;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0 && !mapped_within_bound(window)) return;
  SDL_ShowWindow(window);
}

void restore_window(SDL_Window* window) {
  if (!x_errors::exists(window)) return;
  const Uint32 flags = SDL_GetWindowFlags(window);
  if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0 && !mapped_within_bound(window)) return;
  SDL_RestoreWindow(window);
}

}  // namespace dori_ui::app
