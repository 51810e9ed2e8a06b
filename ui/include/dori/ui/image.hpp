#pragma once
// A shared picture of the toolkit: its frames (one for a still picture),
// its size and an id that no other picture shares, so that two pictures of
// the same size still tell apart.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/gfx/image.hpp"

namespace dori_ui::image {

struct Frame {
  dori_canvas::gfx::Image raster;
  std::uint32_t delay_ms = 0;
};

class Image {
 public:
  // A picture of one frame from 0xAARRGGBB words, row by row; nothing when
  // fewer than width x height words are given or the size is unusable.
  static std::optional<Image> from_argb(std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint32_t> pixels);

  const std::vector<Frame>& frames() const { return *frames_; }
  double width() const { return width_; }
  double height() const { return height_; }
  std::uint64_t id() const { return id_; }

  // The same picture: copies of one Image share their frames and id.
  friend bool operator==(const Image& a, const Image& b) { return a.id_ == b.id_; }

 private:
  Image() = default;
  std::shared_ptr<const std::vector<Frame>> frames_;
  double width_ = 0;
  double height_ = 0;
  std::uint64_t id_ = 0;
};

}  // namespace dori_ui::image
