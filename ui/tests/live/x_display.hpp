#pragma once
// A connection to the test's X server on which a request about a window
// that is gone fails that call (XFetchName 0, XGetWindowProperty not
// Success) instead of ending the test process, as Xlib's default error
// handler does: windows come and go while a test walks them (another test's
// window closing, the window manager's frames), and a process ended that way
// runs no destructor, so the games it started outlive it.

#include <X11/Xlib.h>

namespace dori_ui::testing {

inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Set again at every connection: a window the process opened meanwhile
// (SDL's) may have put its own handler in place.
inline Display* open_x_display() {
  XSetErrorHandler(ignore_x_error);
  return XOpenDisplay(nullptr);
}

}  // namespace dori_ui::testing
