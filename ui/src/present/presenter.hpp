#pragma once
// A window's presenter: the frame is painted by the canvas layer into a
// raster surface in memory and reaches the screen through the window's
// target (the window's own framebuffer or an OpenGL texture); only the
// boxes that changed are uploaded.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/surface.hpp"

namespace dori_ui::present {

// A box of whole pixels of the frame, [left, right) x [top, bottom).
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const PixelBox&) const = default;
};

class Presenter {
 public:
  virtual ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The raster surface in that size (physical pixels), remade on a size
  // change or when the target's own pixels moved (the next present is then
  // full); none for a zero size. Over the target's own pixels where it
  // offers them, else in memory of its own.
  dori_canvas::gfx::Surface* ensure_raster_surface(int width, int height);
  // Uploads the changed boxes (device pixels; all of the frame after a
  // remake, when forced or for none) and shows the frame. False when
  // presenting failed.
  bool present_frame(std::span<const dori_canvas::gfx::Rect> boxes);
  // The next present uploads the whole frame (the window was exposed).
  void force_full() { full_present_ = true; }
  bool full_pending() const { return full_present_; }
  // The size of the window's drawing area in physical pixels.
  virtual std::pair<int, int> output_size() const = 0;
  // The current frame as PNG; none before the first paint.
  std::optional<std::vector<std::uint8_t>> snapshot_png();
  // The boxes the last present uploaded.
  std::span<const PixelBox> last_upload() const { return last_upload_; }
  // Whether a frame is shown by copying its changed boxes alone to the
  // window, with no swap that waits for the display: the loop paces it.
  virtual bool shows_parts() const { return false; }

 protected:
  Presenter() = default;
  // Makes the target for frames of this size; false when it cannot.
  virtual bool resize_target(int width, int height) = 0;
  // The pixels of a target that keeps the frame itself (a window's own
  // framebuffer) when they are the raster surface's words in this size:
  // frames are then painted straight into them. None by default.
  struct FrameMemory {
    std::uint8_t* pixels = nullptr;
    int stride = 0;
  };
  virtual std::optional<FrameMemory> frame_memory(int width, int height);
  // Uploads the boxes of the surface (inside it, at least one) and shows
  // the frame, where the target keeps the other pixels.
  virtual bool show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes) = 0;

 private:
  std::unique_ptr<dori_canvas::gfx::Surface> surface_;
  const std::uint8_t* borrowed_ = nullptr;  // the target's pixels the surface lies over
  bool full_present_ = false;
  std::vector<PixelBox> last_upload_;
};

}  // namespace dori_ui::present
