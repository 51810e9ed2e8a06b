#pragma once
// What the presenters' tests share: SDL's video for the test, a window
// shown before it is drawn on, and a box of a frame filled with a colour.

#include <SDL.h>

#include <cstdint>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/app/run.hpp"

namespace dori_ui::testing {

struct VideoUp {
  const bool up = (app::keep_process_signals(), SDL_InitSubSystem(SDL_INIT_VIDEO) == 0);
  ~VideoUp() {
    if (up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// Waits until SDL reports the window mapped, so that what is drawn on it stays.
inline void wait_until_shown(SDL_Window* window) {
  SDL_ShowWindow(window);
  const std::uint32_t id = SDL_GetWindowID(window);
  SDL_Event e;
  while (SDL_WaitEventTimeout(&e, 60'000) == 1) {
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == id &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)) {
      return;
    }
  }
}

// Fills the box of the surface with the colour.
inline void fill(dori_canvas::gfx::Surface& surface, const dori_canvas::gfx::Rect& box,
                 dori_canvas::gfx::Rgba colour) {
  auto& canvas = surface.canvas();
  canvas.save();
  const dori_canvas::gfx::Rect boxes[] = {box};
  canvas.clip_boxes(boxes);
  canvas.clear(colour);
  canvas.restore();
}

}  // namespace dori_ui::testing
