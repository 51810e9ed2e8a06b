/*
 * Gives an existing X11 window an OpenGL context over a separate X connection, using GLX directly.
 * GlxWindowContext::open does all the fallible setup and returns null when a step fails, so an
 * object that exists holds a display, a window and a context. After make_current, a drawn frame
 * reaches the window through copy for single boxes or swap for the whole back buffer; release
 * detaches the context so that another thread can take it.
 */
#include "present/glx_window.hpp"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <optional>
#include <vector>

// Xlib last: its macros would clash with the project's headers.
// clang-format off
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>
// clang-format on


namespace dori_ui::present {

namespace {

// GLX's entry points in the OpenGL library SDL loaded.
struct Glx {
  decltype(&::glXGetFBConfigs) configs = nullptr;
  decltype(&::glXGetFBConfigAttrib) config_attribute = nullptr;
  decltype(&::glXCreateNewContext) create_context = nullptr;
  decltype(&::glXDestroyContext) destroy_context = nullptr;
  decltype(&::glXMakeCurrent) make_current = nullptr;
  decltype(&::glXSwapBuffers) swap = nullptr;
  decltype(&::glXGetProcAddressARB) address = nullptr;
  // These two are extensions and may be null; loaded_glx gives up if one of the entries above is
  // missing.
  PFNGLXCREATECONTEXTATTRIBSARBPROC create_with_attributes = nullptr;
  PFNGLXCOPYSUBBUFFERMESAPROC copy = nullptr;
};

template <class F>
bool found(void* library, F& slot, const char* name) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

// RTLD_NOLOAD yields a handle only if the library is already in the process, so a second OpenGL
// library is never pulled in; otherwise the result is empty.
std::optional<Glx> loaded_glx() {
  void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return std::nullopt;
  Glx glx;
  const bool all = found(library, glx.configs, "glXGetFBConfigs") &&
                   found(library, glx.config_attribute, "glXGetFBConfigAttrib") &&
                   found(library, glx.create_context, "glXCreateNewContext") &&
                   found(library, glx.destroy_context, "glXDestroyContext") &&
                   found(library, glx.make_current, "glXMakeCurrent") && found(library, glx.swap, "glXSwapBuffers") &&
                   found(library, glx.address, "glXGetProcAddressARB");
  // SDL's hold keeps the library loaded while its contexts live.
  dlclose(library);
  if (!all) return std::nullopt;
  // Extension functions need not be exported by the library, so they are asked for through GLX
  // rather than dlsym.
  const auto named = [&](const char* name) { return glx.address(reinterpret_cast<const GLubyte*>(name)); };
  glx.create_with_attributes =
      reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(named("glXCreateContextAttribsARB"));
  glx.copy = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(named("glXCopySubBufferMESA"));
  return glx;
}

// Xlib hands an error handler no caller data, so the refusal reaches open through this flag.
bool g_refused = false;
int note_refusal(Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// The attributes asking for a context of the kind (none: the driver's default).
std::vector<int> kind_attributes(ContextKind kind) {
  // Each list is name and value pairs ended by 0. The empty list for Default is no valid list but
  // a sign to open to use the plain creation call.
  switch (kind) {
    case ContextKind::Core33:
      return {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
              GLX_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
    case ContextKind::Es:
      return {GLX_CONTEXT_MAJOR_VERSION_ARB, 2, GLX_CONTEXT_MINOR_VERSION_ARB, 0, GLX_CONTEXT_PROFILE_MASK_ARB,
              GLX_CONTEXT_ES2_PROFILE_BIT_EXT, 0};
    case ContextKind::Default: break;
  }
  return {};
}

}  // namespace

struct GlxWindowContext::Parts {
  Glx glx;
  std::unique_ptr<Display, DisplayCloser> display;
  ::Window window = 0;
  GLXContext context = nullptr;
};

GlxWindowContext::GlxWindowContext(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// This body runs before parts_ is freed, so the connection is still open when the context is
// destroyed and closes after it.
GlxWindowContext::~GlxWindowContext() {
  if (parts_->context) parts_->glx.destroy_context(parts_->display.get(), parts_->context);
}

std::unique_ptr<GlxWindowContext> GlxWindowContext::open(SDL_Window* window, ContextKind kind) {
  SDL_SysWMinfo info;
  // SDL checks the version the caller was built with, so it must be filled in before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  std::optional<Glx> glx = loaded_glx();
  if (!glx) return nullptr;
  auto parts = std::make_unique<Parts>();
  parts->glx = *glx;
  parts->window = info.info.x11.window;
  // A new connection to the same server, so GLX calls made through it do not share SDL's.
  parts->display.reset(XOpenDisplay(DisplayString(info.info.x11.display)));
  Display* d = parts->display.get();
  if (!d) return nullptr;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, parts->window, &attributes) == 0 || !attributes.visual) return nullptr;
  // The context can draw on the window only if its configuration is compatible, hence the search
  // by the window's own visual.
  const VisualID visual = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  GLXFBConfig* configs = glx->configs(d, XScreenNumberOfScreen(attributes.screen), &count);
  GLXFBConfig chosen = nullptr;
  // Stops at the first match. A double-buffered one is required because both copy and swap take
  // their pixels from the back buffer.
  for (int i = 0; configs && i < count && !chosen; ++i) {
    int id = 0;
    int doubled = 0;
    if (glx->config_attribute(d, configs[i], GLX_VISUAL_ID, &id) == Success &&
        glx->config_attribute(d, configs[i], GLX_DOUBLEBUFFER, &doubled) == Success &&
        static_cast<VisualID>(id) == visual && doubled) {
      chosen = configs[i];
    }
  }
  // Frees the array alone; the chosen handle stays usable.
  if (configs) XFree(configs);
  if (!chosen) return nullptr;
  const std::vector<int> asked = kind_attributes(kind);
  // A context the server refuses is an X error, which must not end the
  // process as Xlib's own handler would.
  XSync(d, False);
  // Cleared after the sync above, which has delivered errors of earlier requests to the previous
  // handler.
  g_refused = false;
  const auto previous = XSetErrorHandler(note_refusal);
  // When a kind is asked for but the entry point is missing, the context stays null and open fails
  // rather than return another kind.
  if (!asked.empty()) {
    if (glx->create_with_attributes) {
      parts->context = glx->create_with_attributes(d, chosen, nullptr, True, asked.data());
    }
  } else {
    parts->context = glx->create_context(d, chosen, GLX_RGBA_TYPE, nullptr, True);
  }
  // Errors arrive asynchronously; waiting here brings a refusal in while note_refusal is still
  // installed.
  XSync(d, False);
  XSetErrorHandler(previous);
  // A handle can come back even though the server refused the request, so the flag decides too.
  if (g_refused && parts->context) {
    glx->destroy_context(d, parts->context);
    parts->context = nullptr;
  }
  if (!parts->context) return nullptr;
  return std::unique_ptr<GlxWindowContext>(new GlxWindowContext(std::move(parts)));
}

bool GlxWindowContext::make_current() const {
  return parts_->glx.make_current(parts_->display.get(), parts_->window, parts_->context) == True;
}

void GlxWindowContext::release() const { parts_->glx.make_current(parts_->display.get(), 0, nullptr); }

// Must be true before copy is called, which uses the pointer unchecked.
bool GlxWindowContext::copies() const { return parts_->glx.copy != nullptr; }

// y counts from the window's bottom to the box's lower edge, as in draw_frame's scissor: bottom 50
// in a height of 600 is y 550.
void GlxWindowContext::copy(int x, int y, int width, int height) const {
  parts_->glx.copy(parts_->display.get(), parts_->window, x, y, width, height);
}

// GLX leaves the back buffer undefined after a swap, so the next swapped frame has to be drawn
// whole.
void GlxWindowContext::swap() const { parts_->glx.swap(parts_->display.get(), parts_->window); }

}  // namespace dori_ui::present
