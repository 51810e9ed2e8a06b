#pragma once
// A window's presenter: the frame is painted by the canvas layer into a
// raster surface in memory and reaches the screen through the window's
// target (the window's own framebuffer or an OpenGL texture); only the
// rows that changed are uploaded.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/surface.hpp"

namespace dori_ui::present {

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
  // Uploads the rows the band covers (all of them after a remake or when
  // forced) and shows the frame. False when presenting failed.
  bool present_frame(std::optional<dori_canvas::gfx::Rect> band);
  // The next present uploads the whole frame (the window was exposed).
  void force_full() { full_present_ = true; }
  bool full_pending() const { return full_present_; }
  // The size of the window's drawing area in physical pixels.
  virtual std::pair<int, int> output_size() const = 0;
  // The current frame as PNG; none before the first paint.
  std::optional<std::vector<std::uint8_t>> snapshot_png();
  // The rows uploaded by the last present (top, count), for the trace.
  std::pair<int, int> last_upload() const { return last_upload_; }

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
  // Uploads rows [top, bottom) of the surface and shows the frame, where the
  // target keeps the other rows.
  virtual bool show(const dori_canvas::gfx::Surface& surface, int top, int bottom) = 0;

 private:
  std::unique_ptr<dori_canvas::gfx::Surface> surface_;
  const std::uint8_t* borrowed_ = nullptr;  // the target's pixels the surface lies over
  bool full_present_ = false;
  std::pair<int, int> last_upload_{0, 0};
};

}  // namespace dori_ui::present
