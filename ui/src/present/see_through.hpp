#pragma once
// See-through OpenGL windows on X11: a window shows what lies behind it
// only on a 32-bit visual with alpha. SDL2 has no flag for it; the visual
// is chosen here and handed to SDL through its window-visual hint.

#include <SDL.h>

#include <optional>

namespace dori_ui::present {

struct PixelFormatAttempt;

// The first GLX configuration of the pixel format whose visual carries
// alpha (accelerated ones first, as GLX orders them); none off X11, for a
// format without alpha, or when the server offers none.
std::optional<unsigned long> argb_visual(const PixelFormatAttempt& format);

// While it lives, SDL makes new windows on this visual (none: SDL's own).
class VisualHint {
 public:
  explicit VisualHint(std::optional<unsigned long> visual);
  ~VisualHint();
  VisualHint(const VisualHint&) = delete;
  VisualHint& operator=(const VisualHint&) = delete;

 private:
  bool set_;
};

// Clears the current context's window and swaps it with X errors caught:
// a context SDL built from another visual than the window's cannot show
// on it, and Xlib's default answer to that error ends the process.
bool swaps_cleanly(SDL_Window* window);

}  // namespace dori_ui::present
