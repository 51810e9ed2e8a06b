/*
 * Finds an X visual with alpha, passes its id to SDL as a hint, and tests whether a finished
 * window can be swapped without an X error. The hint has to be alive while the window is created;
 * the swap test comes later, with the window's context current. Off X11 the search finds nothing
 * and the test reports success.
 */
#include "present/see_through.hpp"

#include <cstring>
#include <memory>
#include <string>

#include "present/gl.hpp"

#include <SDL_syswm.h>
// Xlib last: its macros would clash with the project's headers.
// clang-format off
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace dori_ui::present {

namespace {

bool on_x11() {
  // Null while no video driver is initialised.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// 24 colour bits in a 32-bit pixel leave 8 for alpha.
bool has_alpha(const XVisualInfo& v) {
  // Masks of 8 bits each combine to 0xFFFFFF; a visual with 10 bits a colour gives 0x3FFFFFFF and
  // is refused.
  return v.depth == 32 && v.c_class == TrueColor && (v.red_mask | v.green_mask | v.blue_mask) == 0xFFFFFFul;
}

// Set while an error trap is armed (main thread only).
bool g_trapped_error = false;

int note_error(Display*, XErrorEvent*) {
  g_trapped_error = true;
  return 0;
}

}  // namespace

std::optional<unsigned long> argb_visual(const PixelFormatAttempt& format) {
  if (format.alpha_bits == 0 || !on_x11()) return std::nullopt;
  using Choose = GLXFBConfig* (*)(Display*, int, const int*, int*);
  using VisualOf = XVisualInfo* (*)(Display*, GLXFBConfig);
  const auto choose = reinterpret_cast<Choose>(SDL_GL_GetProcAddress("glXChooseFBConfig"));
  const auto visual_of = reinterpret_cast<VisualOf>(SDL_GL_GetProcAddress("glXGetVisualFromFBConfig"));
  if (!choose || !visual_of) return std::nullopt;
  // A connection of our own: visual ids belong to the server.
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return std::nullopt;
  // Pairs of attribute and value, ended by None.
  const int wanted[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_X_RENDERABLE, True,
                        GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_ALPHA_SIZE, format.alpha_bits, GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, None};
  int count = 0;
  GLXFBConfig* configs = choose(display.get(), DefaultScreen(display.get()), wanted, &count);
  std::optional<unsigned long> found;
  for (int i = 0; configs && i < count && !found; ++i) {
    XVisualInfo* v = visual_of(display.get(), configs[i]);
    // The id is copied out before the visual is freed, and the first match ends the loop.
    if (v && has_alpha(*v)) found = v->visualid;
    if (v) XFree(v);
  }
  if (configs) XFree(configs);
  return found;
}

// Hints are global to SDL, so `set_` makes the destructor reset only a hint this object set.
VisualHint::VisualHint(std::optional<unsigned long> visual) : set_(visual.has_value()) {
  if (set_) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(*visual).c_str());
}

VisualHint::~VisualHint() {
  if (set_) SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
}

bool swaps_cleanly(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  using Clear = void (*)(unsigned);
  const auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
  // Flushes errors of earlier requests to the previous handler, so they are not blamed on this
  // swap.
  XSync(display, False);
  g_trapped_error = false;
  const auto previous = XSetErrorHandler(note_error);
  if (clear) clear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  // X errors arrive asynchronously: this round trip brings in those of the clear and swap while
  // the trap is still armed.
  XSync(display, False);
  XSetErrorHandler(previous);
  return !g_trapped_error;
}

}  // namespace dori_ui::present
