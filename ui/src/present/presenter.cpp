/*
 * Keeps the raster surface matched to the target's size and pixels, and turns changed boxes into
 * whole-pixel uploads. ensure_raster_surface() must succeed before present_frame() can show
 * anything. A remake sets `full_present_`, which makes the next present ignore its boxes and send
 * the whole frame; only a successful show clears it.
 */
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
  // The target is asked on each call, because its pixels can move while the size stays the same.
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
  // On failure no surface is left, so present_frame() returns false until a later call succeeds.
  if (!surface || !resize_target(width, height)) return nullptr;
  surface_ = std::move(surface);
  borrowed_ = over;
  full_present_ = true;
  return surface_.get();
}

bool Presenter::present_frame(std::span<const dori_canvas::gfx::Rect> boxes) {
  if (!surface_) return false;
  const PixelBox whole{0, 0, surface_->width(), surface_->height()};
  std::vector<PixelBox> upload;
  if (!full_present_) {
    // In a frame 100 wide, 10.4 to 20.2 becomes 10 to 21, and a left edge of -3.5 becomes 0.
    for (const dori_canvas::gfx::Rect& b : boxes) {
      // Whole pixels around the box, inside the frame.
      const PixelBox box{std::clamp(static_cast<int>(std::floor(b.left)), 0, whole.right),
                         std::clamp(static_cast<int>(std::floor(b.top)), 0, whole.bottom),
                         std::clamp(static_cast<int>(std::ceil(b.right)), 0, whole.right),
                         std::clamp(static_cast<int>(std::ceil(b.bottom)), 0, whole.bottom)};
      if (box.width() > 0 && box.height() > 0) upload.push_back(box);
    }
  }
  // Also reached when every box was empty or outside the frame.
  if (upload.empty()) upload.push_back(whole);
  // Returning here leaves a pending full present pending for the next try.
  if (!show(*surface_, upload)) return false;
  last_upload_ = std::move(upload);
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
