#include "present/presenter.hpp"

#include <algorithm>
#include <cmath>

#include "dori/canvas/codec/codec.hpp"

namespace dori_ui::present {

Presenter::~Presenter() = default;

std::optional<Presenter::FrameMemory> Presenter::frame_memory(int, int) { return std::nullopt; }

dori_canvas::gfx::Surface* Presenter::ensure_raster_surface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::optional<FrameMemory> memory = frame_memory(width, height);
  const std::uint8_t* over = memory ? memory->pixels : nullptr;
  if (surface_ && surface_->width() == width && surface_->height() == height && over == borrowed_) {
    return surface_.get();
  }
  // Let go of pixels the target may have freed before anything else.
  surface_.reset();
  borrowed_ = nullptr;
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      memory ? dori_canvas::gfx::Surface::over(memory->pixels, width, height, memory->stride) : nullptr;
  if (!surface) {
    over = nullptr;
    surface = dori_canvas::gfx::Surface::make(width, height);
  }
  if (!surface || !resize_target(width, height)) return nullptr;
  surface_ = std::move(surface);
  borrowed_ = over;
  full_present_ = true;
  return surface_.get();
}

bool Presenter::present_frame(std::optional<dori_canvas::gfx::Rect> band) {
  if (!surface_) return false;
  const int height = surface_->height();
  int top = 0;
  int bottom = height;
  if (!full_present_ && band) {
    top = std::clamp(static_cast<int>(std::floor(band->top)), 0, height);
    bottom = std::clamp(static_cast<int>(std::ceil(band->bottom)), top, height);
  }
  if (!show(*surface_, top, bottom)) return false;
  last_upload_ = {top, bottom - top};
  full_present_ = false;
  return true;
}

std::optional<std::vector<std::uint8_t>> Presenter::snapshot_png() {
  if (!surface_) return std::nullopt;
  dori::Result<std::vector<std::uint8_t>> png = dori_canvas::codec::encode_png(surface_->snapshot());
  if (!png) return std::nullopt;
  return std::move(*png);
}

}  // namespace dori_ui::present
