#pragma once
// A raster surface in memory (ARGB32 premultiplied) with its canvas.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/image.hpp"

namespace dori_canvas::gfx {

class Surface {
 public:
  // Transparent; nothing when a side is below 1 or too large.
  static std::unique_ptr<Surface> make(int width, int height);
  // Over pixels another owner keeps (a window's framebuffer): premultiplied
  // ARGB32 rows `stride` bytes apart, left as they are, which must outlive
  // the surface. Nothing for no pixels, a side below 1 or a stride Cairo
  // cannot draw with.
  static std::unique_ptr<Surface> over(std::uint8_t* pixels, int width, int height, int stride);
  // Draws on over the image's own pixels, taking them over without a copy.
  // Nothing for an empty image or one whose pixels another holder shares
  // (they would change under it): the image is then left as it was.
  static std::unique_ptr<Surface> on(Image& image);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  Canvas& canvas() { return *canvas_; }

  // The pixels as they are now. Shared with later snapshots until the
  // canvas draws again; the surface's own pixels are never handed out.
  Image snapshot();
  // The surface's own premultiplied rows as drawn so far (stride() bytes
  // apart), for presenting them without a copy; valid until the next draw.
  const std::uint8_t* rows() const { return reinterpret_cast<const std::uint8_t*>(image_.pixels()); }
  int stride() const { return image_.stride(); }
  // Straight-alpha 0xAARRGGBB words, row-major.
  std::vector<std::uint32_t> read_pixels() const;
  // Draws the pixels as they are now onto another surface's canvas at
  // (x, y), nearest, over what is there, without a copy of them.
  void draw_onto(Canvas& target, double x, double y) const;
  // Ends the surface and hands over its pixels without a copy.
  static Image into_image(std::unique_ptr<Surface> surface);
  // Called once the surface has ended and its drawing reached the pixels.
  void when_ended(std::function<void()> ended) { ended_ = std::move(ended); }

 private:
  explicit Surface(Image image);
  Image image_;
  std::unique_ptr<Canvas> canvas_;
  Image snapshot_;
  std::uint64_t snapshot_generation_ = 0;
  std::function<void()> ended_;
};

}  // namespace dori_canvas::gfx
