#pragma once
// Plain pixel pictures for software painters: 0xAARRGGBB words, straight
// alpha, rows from the top. Drawing uses a premultiplied copy that is made
// on first use and dropped whenever a pixel changes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/gfx/image.hpp"

namespace dori_canvas::image {

class Image {
 public:
  // Every pixel transparent black.
  Image(std::uint32_t width, std::uint32_t height);
  // Takes the words over; their count must be width * height (else the
  // program stops).
  static Image from_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels);

  Image(Image&&) noexcept = default;
  Image& operator=(Image&&) noexcept = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::span<const std::uint32_t> pixels() const { return pixels_; }

  // x < width and y < height, else the program stops.
  std::uint32_t get(std::uint32_t x, std::uint32_t y) const;
  void set(std::uint32_t x, std::uint32_t y, std::uint32_t pixel);
  // Replaces every pixel; the count must match (else the program stops).
  void copy_from(std::span<const std::uint32_t> pixels);

  // The premultiplied drawing copy, made once between changes; empty when
  // either side is 0 (or too large for a surface).
  gfx::Image to_gfx_image() const;

  // A width x height opaque picture cut from (x, y); where the overlay
  // pixel at (overlay_x + j, overlay_y + k) has alpha, it is blended over.
  // A negative overlay_x means no overlay.
  Image crop_with_overlay(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                          std::int32_t overlay_x, std::uint32_t overlay_y) const;
  // Colour channels times 0.62, alpha kept.
  Image darkened() const;
  // Columns mirrored left to right.
  Image flipped() const;

 private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<std::uint32_t> pixels_;
  // Empty: not made yet; an empty gfx::Image: made, nothing to draw.
  mutable std::optional<gfx::Image> drawable_;
};

// A premultiplied drawing copy of width * height straight-alpha words;
// empty when either side is 0 or too large for a surface.
gfx::Image to_gfx_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> argb);

}  // namespace dori_canvas::image
