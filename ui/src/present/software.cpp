#include "present/software.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace dori_ui::present {

namespace {

// Whether the framebuffer's pixels are Cairo's ARGB32 words (its alpha
// byte, if any, left to the display): rows are then copied as they are.
bool same_words(const SDL_Surface& target) {
  const std::uint32_t f = target.format->format;
  return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

// The boxes a frame shows of a framebuffer of the size: the frame's boxes
// inside it, or all of it when `whole` (a framebuffer that holds none of
// the frames before).
std::vector<PixelBox> boxes_to_show(std::span<const PixelBox> boxes, int width, int height, bool whole) {
  std::vector<PixelBox> shown;
  if (width <= 0 || height <= 0) return shown;
  if (whole) return {PixelBox{0, 0, width, height}};
  for (const PixelBox& b : boxes) {
    const PixelBox box{std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, width), std::min(b.bottom, height)};
    if (box.width() > 0 && box.height() > 0) shown.push_back(box);
  }
  return shown;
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
  // A frame of another size than the framebuffer (a resize under way)
  // shows what both cover; the next one fits. Another framebuffer holds
  // nothing of the frames before: it is shown whole.
  const bool fresh = target != shown_on_ || shown_size_ != std::pair{target->w, target->h};
  const std::vector<PixelBox> shown = boxes_to_show(boxes, std::min(surface.width(), target->w),
                                                    std::min(surface.height(), target->h), fresh);
  if (!shown.empty()) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    int copied = 0;
    if (surface.rows() != static_cast<const std::uint8_t*>(target->pixels)) {
      for (const PixelBox& box : shown) {
        const std::uint8_t* from =
            surface.rows() + static_cast<std::ptrdiff_t>(box.top) * surface.stride() + std::ptrdiff_t{box.left} * 4;
        auto* to = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(box.top) * target->pitch +
                   std::ptrdiff_t{box.left} * target->format->BytesPerPixel;
        if (same_words(*target)) {
          for (int y = box.top; y < box.bottom; ++y, from += surface.stride(), to += target->pitch) {
            std::memcpy(to, from, static_cast<std::size_t>(box.width()) * 4);
          }
        } else if (copied == 0) {
          copied = SDL_ConvertPixels(box.width(), box.height(), SDL_PIXELFORMAT_ARGB8888, from, surface.stride(),
                                     target->format->format, to, target->pitch);
        }
      }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (copied != 0) return false;
    // Only the boxes go to the display: an upload of whole rows would make
    // the X server copy (and a compositor blend) the width of the window
    // for a figure a fifth as wide.
    std::vector<SDL_Rect> rects;
    rects.reserve(shown.size());
    for (const PixelBox& box : shown) rects.push_back(SDL_Rect{box.left, box.top, box.width(), box.height()});
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) return false;
  }
  shown_on_ = target;
  shown_size_ = {target->w, target->h};
  return true;
}

}  // namespace dori_ui::present
