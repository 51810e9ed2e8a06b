#include "present/sub_buffer.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <string_view>

// Xlib last: its macros would clash with the project's headers.
// clang-format off
#include <GL/glx.h>
#include <X11/Xlib.h>
// clang-format on

namespace dori_ui::present {

namespace {

// Whether the space-separated list names the extension.
bool lists(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const std::size_t end = list.find(' ');
    if (list.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

// GLX's own entry points in the OpenGL library SDL loaded: a name SDL looks
// up through EGL would come back as a stub that draws nothing.
struct Glx {
  decltype(&::glXGetCurrentContext) current_context = nullptr;
  decltype(&::glXGetCurrentDrawable) current_drawable = nullptr;
  decltype(&::glXQueryExtensionsString) extensions = nullptr;
  decltype(&::glXGetProcAddressARB) address = nullptr;
};

std::optional<Glx> loaded_glx() {
  void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return std::nullopt;
  Glx glx;
  glx.current_context = reinterpret_cast<decltype(glx.current_context)>(dlsym(library, "glXGetCurrentContext"));
  glx.current_drawable = reinterpret_cast<decltype(glx.current_drawable)>(dlsym(library, "glXGetCurrentDrawable"));
  glx.extensions = reinterpret_cast<decltype(glx.extensions)>(dlsym(library, "glXQueryExtensionsString"));
  glx.address = reinterpret_cast<decltype(glx.address)>(dlsym(library, "glXGetProcAddressARB"));
  // SDL's own hold keeps the library loaded while its context lives.
  dlclose(library);
  if (!glx.current_context || !glx.current_drawable || !glx.extensions || !glx.address) return std::nullopt;
  return glx;
}

}  // namespace

std::optional<SubBufferCopy> SubBufferCopy::find(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  const std::optional<Glx> glx = loaded_glx();
  if (!glx || !glx->current_context() || glx->current_drawable() != info.info.x11.window) return std::nullopt;
  Display* display = info.info.x11.display;
  const char* list = glx->extensions(display, DefaultScreen(display));
  if (!list || !lists(list, "GLX_MESA_copy_sub_buffer")) return std::nullopt;
  const auto copy =
      reinterpret_cast<Copy>(glx->address(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  if (!copy) return std::nullopt;
  return SubBufferCopy(copy, display, info.info.x11.window);
}

void SubBufferCopy::copy(int x, int y, int width, int height) const {
  copy_(display_, drawable_, x, y, width, height);
}

}  // namespace dori_ui::present
