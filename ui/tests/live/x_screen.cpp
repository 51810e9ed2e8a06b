/*
 * Looks at the X screen and acts on it from outside the UI under test, so a test can check what
 * the server really shows and who gets focus, messages and clipboard text. Helpers that speak to X
 * themselves open their own connection through open_x_display, either for one call or for the
 * lifetime of an object, and so put the tolerant error handler back in place. Failure is reported
 * as an empty optional, 0, false or -1, which leaves the verdict to the calling test.
 */
#include "live/x_screen.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "live/x_display.hpp"

namespace dori_ui::testing {

namespace {

// unique_ptr skips its deleter for null, so a connection that failed to open never reaches
// XCloseDisplay.
struct CloseDisplay {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

// Reads from the root window, so x and y are screen coordinates and a covering window is what gets
// read. The mask drops everything above 24 bits: 0xFF102030 becomes 0x102030. A point off the
// screen gives no image and thus an empty result.
std::optional<unsigned long> read_pixel(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  std::optional<unsigned long> pixel;
  if (image) {
    pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
  }
  return pixel;
}

}  // namespace

// Polls, because painting and window placement happen at their own pace. An empty reading never
// equals rgb, so a failed read just leads to another try. Give rgb as 0xRRGGBB without higher
// bits, which the reading has lost.
bool shows(int x, int y, unsigned long rgb) {
  ScreenReader screen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::optional<unsigned long> seen;
  while (std::chrono::steady_clock::now() < end) {
    seen = screen.pixel(x, y);
    if (seen == rgb) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // What was there instead says whether the window was missing, elsewhere
  // or covered.
  if (seen) {
    std::fprintf(stderr, "the screen showed #%06lX at (%d, %d), not #%06lX\n", *seen, x, y, rgb);
  } else {
    std::fprintf(stderr, "the screen could not be read at (%d, %d)\n", x, y);
  }
  return false;
}

// Takes a single reading without waiting, with x and y relative to the window. The pixel is left
// unmasked and comes with the depth, so bits above the colour can be checked too. The title
// becomes part of a regular expression, where characters such as a dot or bracket have their
// special meaning.
std::optional<WindowPixel> window_pixel(const std::string& title, int x, int y) {
  // xdotool walks the tree: windows of earlier tests that vanish meanwhile
  // would end this process through Xlib's default error handler.
  const auto found = dori::spawn::run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                                      dori::spawn::Stderr::Discard);
  if (!found || found->code != 0) return std::nullopt;
  // One id is printed per line and strtoul stops at the line break, so the first match is taken:
  // "4194307\n4194310" gives 4194307.
  const Window window = std::strtoul(found->bytes.c_str(), nullptr, 10);
  const DisplayPtr display(open_x_display());
  XWindowAttributes attributes;
  if (!display || window == 0 || !XGetWindowAttributes(display.get(), window, &attributes)) return std::nullopt;
  XImage* image = XGetImage(display.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const WindowPixel pixel{attributes.depth, XGetPixel(image, 0, 0)};
  XDestroyImage(image);
  return pixel;
}

FocusTaker::FocusTaker() : display_(open_x_display()) {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 400, 400, 50, 50, 0, 0, 0);
  // Must come before the mapping: without this selection no MapNotify arrives, and the loop below
  // would block forever.
  XSelectInput(d, w, StructureNotifyMask);
  XMapWindow(d, w);
  // The focus only goes to a window once it is mapped.
  XEvent e;
  do {
    XWindowEvent(d, w, StructureNotifyMask, &e);
  } while (e.type != MapNotify);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  // Waits until the server has handled the request, so the focus change has been processed when
  // the constructor returns.
  XSync(d, False);
  window_ = w;
}

FocusTaker::~FocusTaker() {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  if (window_ != 0) XDestroyWindow(d, window_);
  XCloseDisplay(d);
}

// A window of 0, which x_window_of returns on failure, is ignored: to X it means no focus window
// at all, and key presses would be dropped.
void FocusTaker::give_to(unsigned long window) {
  auto* d = static_cast<Display*>(display_);
  if (!d || window == 0) return;
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XSync(d, False);
}

unsigned long x_window_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which struct layout the caller was built with, so it has to be
  // set before the query.
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

bool send_client_message(unsigned long window) {
  Display* d = open_x_display();
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "DORI_TEST_MESSAGE", False);
  e.xclient.format = 32;
  // No mask: the message goes to the client that made the window.
  const bool sent = XSendEvent(d, window, False, 0, &e) != 0;
  XSync(d, False);
  XCloseDisplay(d);
  return sent;
}

// Receiving end of send_client_message. SDL delivers such events only after SDL_SYSWMEVENT has
// been enabled. The message type is not compared, so any client message yields its window.
unsigned long client_message_window(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  return x.type == ClientMessage ? x.xclient.window : 0;
}

// Returns the exit code of xdotool, or -1 if there is no result from running it.
int xdotool(const dori::spawn::Command& args) {
  dori::spawn::Command command{"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  const auto out = dori::spawn::run(command, dori::spawn::Stderr::Merge);
  return out ? out->code : -1;
}

// X stores no clipboard text: the owner is asked to write it into a property of our window and
// then reports with SelectionNotify. The owner must therefore keep handling events meanwhile;
// called on the owner's own event thread, this would wait out the ten seconds and return empty.
std::optional<std::string> clipboard_text() {
  const DisplayPtr display(open_x_display());
  if (!display) return std::nullopt;
  Display* d = display.get();
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom property = XInternAtom(d, "DORI_TEST_PASTE", False);
  XConvertSelection(d, clipboard, utf8, property, window, CurrentTime);
  XFlush(d);
  std::optional<std::string> text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    XEvent e;
    // This check does not block, unlike XWindowEvent, so the deadline holds even if no owner ever
    // answers.
    if (!XCheckTypedWindowEvent(d, window, SelectionNotify, &e)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // None means that nobody owns the clipboard or that the owner cannot supply UTF-8.
    if (e.xselection.property == None) break;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length counts units of four bytes, so 1 << 20 reads at most 4 MiB.
    if (XGetWindowProperty(d, window, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items, &left,
                           &data) == Success &&
        data) {
      text = std::string(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    break;
  }
  XDestroyWindow(d, window);
  return text;
}

std::vector<SDL_Window*> native_windows() {
  std::vector<SDL_Window*> found;
  // SDL2 offers no list of windows, so the ids are tried in turn. They start at 1, and closed
  // windows leave gaps that are skipped.
  for (Uint32 id = 1; id < 256; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) found.push_back(w);
  }
  return found;
}

ScreenReader::ScreenReader() : display_(open_x_display()) {}

ScreenReader::~ScreenReader() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::optional<unsigned long> ScreenReader::pixel(int x, int y) {
  if (!display_) return std::nullopt;
  return read_pixel(static_cast<Display*>(display_), x, y);
}

}  // namespace dori_ui::testing
