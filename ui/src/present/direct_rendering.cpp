#include "present/direct_rendering.hpp"

#include <SDL.h>

#include <memory>
#include <string_view>

// Xlib last: its macros would clash with the project's headers.
#include <X11/Xlib.h>

namespace dori_ui::present {

namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

constexpr const char* kDirectRendering[] = {"DRI3", "DRI2", "NV-GLX"};

}  // namespace

std::optional<bool> x_direct_rendering() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return std::nullopt;
  // A connection of our own to the server SDL uses, closed at once.
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return std::nullopt;
  for (const char* name : kDirectRendering) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (XQueryExtension(display.get(), name, &opcode, &event, &error)) return true;
  }
  return false;
}

}  // namespace dori_ui::present
