#include "x_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace dori_launcher::testing {
namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

DisplayPtr open_display() { return DisplayPtr(XOpenDisplay(nullptr), &XCloseDisplay); }

std::optional<std::string> title_of(Display* d, Window w) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) == 0 || name == nullptr) return std::nullopt;
  std::string out(name);
  XFree(name);
  return out;
}

// The first window below `parent` (depth first) with that title.
std::optional<Window> find(Display* d, Window parent, const std::string& title) {
  if (title_of(d, parent) == title) return parent;
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, parent, &root, &up, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) found = find(d, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<std::string> window_class(const std::string& title) {
  const DisplayPtr d = open_display();
  if (!d) return std::nullopt;
  const std::optional<Window> w = find(d.get(), DefaultRootWindow(d.get()), title);
  if (!w) return std::nullopt;
  XClassHint hint{};
  if (XGetClassHint(d.get(), *w, &hint) == 0) return std::nullopt;
  std::string instance = hint.res_name ? hint.res_name : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return instance;
}

bool ask_window_to_close(const std::string& title) {
  const DisplayPtr d = open_display();
  if (!d) return false;
  const std::optional<Window> w = find(d.get(), DefaultRootWindow(d.get()), title);
  if (!w) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = *w;
  e.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d.get(), *w, False, NoEventMask, &e);
  XFlush(d.get());
  return true;
}

}  // namespace dori_launcher::testing
