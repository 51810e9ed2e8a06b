/*
 * Lists the displays in pixels, from the installed display source if there is one, else from SDL's
 * bounds times a window scale.
 */
#include "app/sdl_displays.hpp"

namespace dori_ui::app {

std::vector<ShellDisplay> shell_displays(const std::vector<std::pair<SDL_Window*, double>>& windows) {
  if (const DisplaySource& source = display_source()) return source();
  std::vector<ShellDisplay> out;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    SDL_Rect usable{};
    // The display stays listed, with an empty usable area.
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = {};
    double scale = 1.0;
    for (const auto& [window, window_scale] : windows) {
      // The last listed window on a display sets its scale; without one it stays 1. At 1.5, bounds
      // of 1280 x 720 become 1920 x 1080.
      if (SDL_GetWindowDisplayIndex(window) == i) scale = window_scale;
    }
    const auto pixels = [scale](const SDL_Rect& a) { return DisplayRect{a.x * scale, a.y * scale, a.w * scale, a.h * scale}; };
    out.push_back({{pixels(r), scale}, i == 0, pixels(usable)});
  }
  return out;
}

}  // namespace dori_ui::app
