#pragma once
// An OpenGL context drawing on an X window through a connection to the X
// server of its own (GLX): its requests and replies (a software
// rasteriser's image of every frame and the round trip after it) never
// pass through SDL's connection. A reply there wakes the UI thread's wait,
// which cannot read it while the thread that asked waits for it: it would
// wake again and again until that thread ran.

#include <SDL.h>

#include <memory>

#include "present/gl.hpp"

namespace dori_ui::present {

class GlxWindowContext {
 public:
  // A context of the kind for the SDL window, on its visual; none off
  // X11 or when the server refuses.
  static std::unique_ptr<GlxWindowContext> open(SDL_Window* window, ContextKind kind);
  // Destroys the context (current on no thread) and closes the connection.
  ~GlxWindowContext();
  GlxWindowContext(const GlxWindowContext&) = delete;
  GlxWindowContext& operator=(const GlxWindowContext&) = delete;

  // On the calling thread.
  bool make_current() const;
  void release() const;
  // Whether boxes of the back buffer can be copied (GLX_MESA_copy_sub_buffer).
  bool copies() const;
  // Copies the box of the back buffer (GL's window coordinates, from the
  // bottom left) to the window.
  void copy(int x, int y, int width, int height) const;
  // Shows the whole back buffer.
  void swap() const;

 private:
  struct Parts;
  explicit GlxWindowContext(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace dori_ui::present
