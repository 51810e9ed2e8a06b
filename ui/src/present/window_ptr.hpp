#pragma once
// An SDL window owned by a unique pointer.

#include <SDL.h>

#include <memory>

namespace dori_ui::present {

struct SdlWindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlWindowDeleter>;

}  // namespace dori_ui::present
