/*
 * Keeps pictures as unpremultiplied 32-bit ARGB words, row after row without padding, and derives
 * cropped, darkened and mirrored ones from them. Wrong sizes and coordinates end the process
 * instead of returning an error. For drawing, the words are copied into a premultiplied graphics
 * image, which is made on first request and kept until a pixel is written.
 */
#include "dori/canvas/image/pixels.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace dori_canvas::image {

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "assertion failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

std::size_t area(std::uint32_t width, std::uint32_t height) {
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xffu; }

}  // namespace

Image::Image(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), pixels_(area(width, height), 0u) {}

Image Image::from_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels) {
  if (pixels.size() != area(width, height)) fail("pixels.len() == width * height");
  // Starts at 0 x 0 so that no buffer is zeroed just to be replaced.
  Image out(0, 0);
  out.width_ = width;
  out.height_ = height;
  out.pixels_ = std::move(pixels);
  return out;
}

std::uint32_t Image::get(std::uint32_t x, std::uint32_t y) const {
  if (!(x < width_ && y < height_)) fail("x < self.width && y < self.height");
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Image::set(std::uint32_t x, std::uint32_t y, std::uint32_t pixel) {
  if (!(x < width_ && y < height_)) fail("x < self.width && y < self.height");
  pixels_[static_cast<std::size_t>(y) * width_ + x] = pixel;
  // Writers of pixels_ have to drop the cached drawable, or to_gfx_image() would go on handing out
  // the old pixels.
  drawable_.reset();
}

void Image::copy_from(std::span<const std::uint32_t> pixels) {
  if (pixels.size() != pixels_.size()) fail("pixels.len() == self.pixels.len()");
  std::copy(pixels.begin(), pixels.end(), pixels_.begin());
  drawable_.reset();
}

gfx::Image to_gfx_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> argb) {
  // Unlike the members, this answers bad sizes with an empty image. The upper limit is there
  // because create() takes int.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || argb.size() != area(width, height)) {
    return {};
  }
  gfx::Image made = gfx::Image::create(static_cast<int>(width), static_cast<int>(height));
  if (!made) return {};
  // The stride counts bytes and may include padding, so target rows step by row_words while source
  // rows step by width.
  const std::size_t row_words = static_cast<std::size_t>(made.stride()) / 4;
  std::uint32_t* to = made.pixels();
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint32_t* row = to + y * row_words;
    std::copy_n(argb.data() + area(width, y), width, row);
    gfx::premultiply(row, width);
  }
  made.mark_dirty();
  return made;
}

gfx::Image Image::to_gfx_image() const {
  if (!drawable_) drawable_ = image::to_gfx_image(width_, height_, pixels_);
  return *drawable_;
}

// A negative overlay_x means no overlay. Both rectangles have to lie inside the picture, since
// get() ends the process otherwise.
Image Image::crop_with_overlay(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                               std::int32_t overlay_x, std::uint32_t overlay_y) const {
  std::vector<std::uint32_t> out;
  out.reserve(area(width, height));
  for (std::uint32_t k = 0; k < height; ++k) {
    for (std::uint32_t j = 0; j < width; ++j) {
      std::uint32_t value = get(x + j, y + k);
      if (overlay_x >= 0) {
        const std::uint32_t o = get(static_cast<std::uint32_t>(overlay_x) + j, overlay_y + k);
        const std::uint32_t alpha = o >> 24;
        if (alpha != 0) {
          const double a = alpha / 255.0;
          auto mix = [&](int shift) {
            // A weighted mean, cut to a whole number: 100 under 200 at alpha 128 gives 49.8 +
            // 100.4, so 150. It stays within a byte, so the shifts below do not spill into the
            // next channel.
            const double c = channel(value, shift) * (1.0 - a) + channel(o, shift) * a;
            return static_cast<std::uint32_t>(std::clamp(c, 0.0, 4294967295.0));
          };
          value = (mix(16) << 16) | (mix(8) << 8) | mix(0);
        }
      }
      // The base's own alpha is not weighed: the result is opaque, and a fully clear pixel of zero
      // turns black.
      out.push_back(value | 0xff000000u);
    }
  }
  return from_pixels(width, height, std::move(out));
}

Image Image::darkened() const {
  std::vector<std::uint32_t> out(pixels_.size());
  std::transform(pixels_.begin(), pixels_.end(), out.begin(), [](std::uint32_t p) {
    auto dark = [p](int shift) {
      // 255 becomes 158; alpha is carried over unchanged.
      return static_cast<std::uint32_t>(std::clamp(channel(p, shift) * 0.62, 0.0, 255.0)) << shift;
    };
    return (p & 0xff000000u) | dark(16) | dark(8) | dark(0);
  });
  return from_pixels(width_, height_, std::move(out));
}

Image Image::flipped() const {
  std::vector<std::uint32_t> out(pixels_.size());
  for (std::uint32_t y = 0; y < height_; ++y) {
    const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(area(width_, y));
    // Mirrors left to right within the row: 1 2 3 becomes 3 2 1, and the rows keep their order.
    std::reverse_copy(row, row + width_, out.begin() + static_cast<std::ptrdiff_t>(area(width_, y)));
  }
  return from_pixels(width_, height_, std::move(out));
}

}  // namespace dori_canvas::image
