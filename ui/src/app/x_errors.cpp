#include "app/x_errors.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include <SDL_syswm.h>
// Xlib last: its macros would clash with the project's headers.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace dori_ui::app::x_errors {
namespace {

// GLX's error numbers are its first error plus these.
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadWindow = 12;
// Resource ids kept until the loop takes them; a flood keeps the first.
constexpr std::size_t kMostNoted = 64;

using Handler = int (*)(Display*, XErrorEvent*);

struct Noted {
  std::mutex lock;
  std::vector<std::uint64_t> ids;
  Handler before = nullptr;
  std::atomic<int> glx_first_error{-1};
};

Noted& noted() {
  static Noted n;
  return n;
}

bool about_a_gone_window(const XErrorEvent& e) {
  if (e.error_code == BadWindow || e.error_code == BadDrawable) return true;
  const int glx = noted().glx_first_error.load();
  return glx >= 0 && (e.error_code == glx + kGlxBadDrawable || e.error_code == glx + kGlxBadWindow);
}

// Runs on whichever thread made the failed request; makes none itself.
int on_error(Display* display, XErrorEvent* e) {
  Noted& n = noted();
  if (e && about_a_gone_window(*e)) {
    const std::lock_guard held(n.lock);
    if (n.ids.size() < kMostNoted) n.ids.push_back(e->resourceid);
    return 0;
  }
  return n.before ? n.before(display, e) : 0;
}

bool on_x11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

}  // namespace

Guard::Guard() {
  if (!on_x11()) return;
  Noted& n = noted();
  n.before = XSetErrorHandler(on_error);
  if (n.before == on_error) n.before = nullptr;
  installed_ = true;
}

Guard::~Guard() {
  if (!installed_) return;
  Noted& n = noted();
  XSetErrorHandler(n.before);
  n.before = nullptr;
  const std::lock_guard held(n.lock);
  n.ids.clear();
}

std::uint64_t x_window_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void learn_extensions(SDL_Window* window) {
  if (noted().glx_first_error.load() >= 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(info.info.x11.display, "GLX", &opcode, &event, &error)) noted().glx_first_error = error;
}

bool exists(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  XWindowAttributes attributes;
  // A gone window's BadWindow goes to the guard's handler, which notes it.
  return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0;
}

std::vector<std::uint64_t> take_gone() {
  Noted& n = noted();
  const std::lock_guard held(n.lock);
  return std::exchange(n.ids, {});
}

}  // namespace dori_ui::app::x_errors
