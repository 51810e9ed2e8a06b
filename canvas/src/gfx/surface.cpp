/*
 * Lets a canvas draw on pixels that are newly made, lent by a caller or taken from an image, and
 * gives the result back as an image, a copy or plain words. The three factories check their input
 * and return null on refusal; the constructor then puts a canvas on the image. The canvas has to
 * go before the image is flushed and handed on, since its open layers end with it.
 */
#include "dori/canvas/gfx/surface.hpp"

#include <cairo.h>

#include <cstring>

#include "cairo_ptr.hpp"

namespace dori_canvas::gfx {

std::unique_ptr<Surface> Surface::make(int width, int height) {
  Image image = Image::create(width, height);
  if (!image) return nullptr;
  return std::unique_ptr<Surface>(new Surface(std::move(image)));
}

std::unique_ptr<Surface> Surface::over(std::uint8_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0) return nullptr;
  // A width of 3 needs 12 bytes a row; 14 is long enough but not whole words, so it is refused.
  if (stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) || stride % 4 != 0) return nullptr;
  Image image = Image::adopt(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride));
  if (!image) return nullptr;
  return std::unique_ptr<Surface>(new Surface(std::move(image)));
}

std::unique_ptr<Surface> Surface::on(Image& image) {
  // Another holder of the surface would see its pixels change, so a shared image is refused and
  // stays with the caller.
  if (!image || cairo_surface_get_reference_count(image.surface()) != 1) return nullptr;
  return std::unique_ptr<Surface>(new Surface(std::move(image)));
}

Surface::Surface(Image image) : image_(std::move(image)) {
  CairoPtr cr(cairo_create(image_.surface()));
  canvas_ = std::make_unique<Canvas>(cr.get());
}

Surface::~Surface() {
  if (!ended_) return;
  canvas_.reset();
  cairo_surface_flush(image_.surface());
  image_ = {};
  // Called last, once canvas and image are released.
  ended_();
}

Image Surface::snapshot() {
  // Calls with no new generation between them reuse one copy.
  if (!snapshot_ || snapshot_generation_ != canvas_->generation()) {
    snapshot_ = image_.copy();
    snapshot_generation_ = canvas_->generation();
  }
  return snapshot_;
}

Image Surface::into_image(std::unique_ptr<Surface> surface) {
  if (!surface) return {};
  surface->canvas_.reset();  // closes open layers and lets go of the pixels
  cairo_surface_flush(surface->image_.surface());
  return std::move(surface->image_);
}

void Surface::draw_onto(Canvas& target, double x, double y) const {
  target.draw_image(image_, x, y, Sampling::Nearest, Paint{});
}

std::vector<std::uint32_t> Surface::read_pixels() const {
  const int w = image_.width();
  const int h = image_.height();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const auto* base = reinterpret_cast<const unsigned char*>(image_.pixels());
  for (int y = 0; y < h; ++y) {
    // Copied row by row because the stride may exceed w * 4.
    std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                base + static_cast<std::ptrdiff_t>(y) * image_.stride(), static_cast<std::size_t>(w) * 4);
  }
  unpremultiply(out.data(), out.size());
  return out;
}

}  // namespace dori_canvas::gfx
