#include "present/software.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace dori_ui::present {

namespace {

// Whether the framebuffer's pixels are Cairo's ARGB32 words (its alpha
// byte, if any, left to the display): rows are then copied as they are.
bool same_words(const SDL_Surface& target) {
  const std::uint32_t f = target.format->format;
  return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

dori::Result<std::unique_ptr<SoftwarePresenter>> SoftwarePresenter::make(SDL_Window* window) {
  // The window's own framebuffer (shared memory on X11), not one that SDL
  // would draw through OpenGL: software windows load no OpenGL driver.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) return dori::Error(std::string("no framebuffer: ") + SDL_GetError());
  return std::unique_ptr<SoftwarePresenter>(new SoftwarePresenter(window));
}

std::pair<int, int> SoftwarePresenter::output_size() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {w, h};
}

bool SoftwarePresenter::resize_target(int, int) {
  shown_on_ = nullptr;  // the next frame goes to the framebuffer whole
  return true;
}

std::optional<Presenter::FrameMemory> SoftwarePresenter::frame_memory(int width, int height) {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target || target->w != width || target->h != height || !same_words(*target) || SDL_MUSTLOCK(target)) {
    return std::nullopt;
  }
  return FrameMemory{static_cast<std::uint8_t*>(target->pixels), target->pitch};
}

bool SoftwarePresenter::show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes) {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) return false;
  // The rows the boxes cover, whole: a copy of whole rows costs no more.
  int top = surface.height();
  int bottom = 0;
  for (const PixelBox& box : boxes) {
    top = std::min(top, box.top);
    bottom = std::max(bottom, box.bottom);
  }
  if (target != shown_on_ || shown_size_ != std::pair{target->w, target->h}) {
    top = 0;
    bottom = surface.height();
  }
  // A frame of another size than the framebuffer (a resize under way)
  // shows what both cover; the next one fits.
  const int width = std::min(surface.width(), target->w);
  bottom = std::min(bottom, target->h);
  if (bottom > top && width > 0) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    const std::uint8_t* from = surface.rows() + static_cast<std::ptrdiff_t>(top) * surface.stride();
    auto* to = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(top) * target->pitch;
    int copied = 0;
    if (from == to) {
      // Painted in place.
    } else if (same_words(*target)) {
      for (int y = top; y < bottom; ++y, from += surface.stride(), to += target->pitch) {
        std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
      }
    } else {
      copied = SDL_ConvertPixels(width, bottom - top, SDL_PIXELFORMAT_ARGB8888, from, surface.stride(),
                                 target->format->format, to, target->pitch);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (copied != 0) return false;
    const SDL_Rect rows{0, top, width, bottom - top};
    if (SDL_UpdateWindowSurfaceRects(window_, &rows, 1) != 0) return false;
  }
  shown_on_ = target;
  shown_size_ = {target->w, target->h};
  return true;
}

}  // namespace dori_ui::present
