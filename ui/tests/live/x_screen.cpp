#include "live/x_screen.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dori_ui::testing {

std::optional<unsigned long> screen_pixel(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  std::optional<unsigned long> pixel;
  if (image) {
    pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixel;
}

}  // namespace dori_ui::testing
