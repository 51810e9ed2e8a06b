#pragma once
// Raster images: ref-counted ARGB32 premultiplied Cairo image surfaces.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dori/mapped_pages.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace dori_canvas::gfx {

// Shares its pixels on copy (a reference, not a copy of the pixels); use
// `copy()` for pixels of its own. An empty Image has no surface.
class Image {
 public:
  Image() = default;
  ~Image();
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  // A transparent image; empty when the size is not positive or too large.
  static Image create(int width, int height);
  // Takes over one reference to an image surface; empty for anything else.
  static Image adopt(cairo_surface_t* surface);
  // An image over pages of its own (fresh ones read as zeros: transparent),
  // which it holds until it goes; then they go back to the system at once
  // instead of staying as free heap. Empty when they are fewer than its
  // rows need or the size is not positive or too large.
  static Image on_pages(std::shared_ptr<const dori::MappedPages> pages, int width, int height);

  explicit operator bool() const { return surface_ != nullptr; }
  int width() const;
  int height() const;
  int stride() const;  // bytes per row
  // Pixels as 32-bit premultiplied ARGB words in native byte order. Call
  // `mark_dirty` after writing them directly.
  std::uint32_t* pixels();
  const std::uint32_t* pixels() const;
  void mark_dirty();
  // A new image with the same pixels.
  Image copy() const;
  cairo_surface_t* surface() const { return surface_; }

 private:
  explicit Image(cairo_surface_t* surface) : surface_(surface) {}
  cairo_surface_t* surface_ = nullptr;
};

// Straight-alpha ARGB words to premultiplied ones, and back, in place.
void premultiply(std::uint32_t* pixels, std::size_t count);
void unpremultiply(std::uint32_t* pixels, std::size_t count);

}  // namespace dori_canvas::gfx
