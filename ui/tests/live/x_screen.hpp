#pragma once
// Reading the X screen (Xlib kept out of the tests: its macros clash).

#include <optional>
#include <string>
#include <vector>

#include "dori/spawn.hpp"
#include "dori/testsupport/scoped_env.hpp"

struct SDL_Window;
union SDL_Event;

namespace dori_ui::testing {

// The screen's colour at a point as 0xRRGGBB through one connection kept
// open (opening one costs more than the frames being timed); none without
// a display.
class ScreenReader {
 public:
  ScreenReader();
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  std::optional<unsigned long> pixel(int x, int y);

 private:
  void* display_;
};

// Waits up to 60 s (a loaded machine starts a window slowly) for the
// screen to show the colour at the point.
bool shows(int x, int y, unsigned long rgb);

// A top-level window's depth and its own pixel at a point (0xAARRGGBB on
// a 32-bit window), found by title; none until it is mapped.
struct WindowPixel {
  int depth = 0;
  unsigned long pixel = 0;
};
std::optional<WindowPixel> window_pixel(const std::string& title, int x, int y);

// A small window of another client that takes the input focus while it
// lives (none without a display: `took` is false).
class FocusTaker {
 public:
  FocusTaker();
  ~FocusTaker();
  FocusTaker(const FocusTaker&) = delete;
  FocusTaker& operator=(const FocusTaker&) = delete;
  bool took() const { return window_ != 0; }
  // The focus goes to that X window.
  void give_to(unsigned long window);

 private:
  void* display_;
  unsigned long window_ = 0;
};

// The X window of an SDL window (UI thread); 0 off X11.
unsigned long x_window_of(SDL_Window* window);

// Sends the X window a client message from a connection of its own, as
// another program would; false without a display.
bool send_client_message(unsigned long window);

// The X window a client message behind a window-system event was sent
// to; 0 for any other event.
unsigned long client_message_window(const SDL_Event& e);

// Runs xdotool with the arguments; its exit code, -1 when it did not run.
int xdotool(const dori::spawn::Command& args);

// The CLIPBOARD selection's text as another X client asks for it (UTF-8),
// none when no owner answers within 10 s (a loaded machine answers late).
std::optional<std::string> clipboard_text();

// Windows opened in the scope present in software: tests of input and
// pixels need no OpenGL driver, which starts slowly on a loaded machine.
struct SoftwarePresenting {
  dori::testsupport::ScopedEnv software{"DORI_SOFTWARE", "1"};
};

// Windows opened in the scope present through OpenGL also where it is a
// software rasteriser (Mesa's llvmpipe here), for tests of that road.
struct OpenGlPresenting {
  dori::testsupport::ScopedEnv software{"DORI_SOFTWARE", "0"};
};

// The SDL windows open in this process.
std::vector<SDL_Window*> native_windows();

}  // namespace dori_ui::testing
