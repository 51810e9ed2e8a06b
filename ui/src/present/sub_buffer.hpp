#pragma once
// Showing parts of an OpenGL window's back buffer on X11 without a swap
// (GLX_MESA_copy_sub_buffer): the rest of the window keeps what it shows.

#include <optional>

struct SDL_Window;
struct _XDisplay;  // Xlib's Display

namespace dori_ui::present {

class SubBufferCopy {
 public:
  // For the window the current context draws on; none off X11, for a
  // context that is no GLX one (SDL's EGL road) or a driver without the
  // extension.
  static std::optional<SubBufferCopy> find(SDL_Window* window);
  // Copies the box of the back buffer (GL's window coordinates, from the
  // bottom left) to the window, after the drawing before it.
  void copy(int x, int y, int width, int height) const;

 private:
  using Copy = void (*)(_XDisplay* display, unsigned long drawable, int x, int y, int width, int height);
  SubBufferCopy(Copy copy_function, _XDisplay* display, unsigned long drawable)
      : copy_(copy_function), display_(display), drawable_(drawable) {}

  Copy copy_;
  _XDisplay* display_;
  unsigned long drawable_;
};

}  // namespace dori_ui::present
