#include "dori/ui/image.hpp"

#include <algorithm>
#include <atomic>

namespace dori_ui::image {

namespace {

std::atomic<std::uint64_t> next_id{1};

}  // namespace

std::optional<Image> Image::from_argb(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> pixels) {
  const std::uint64_t count = std::uint64_t{width} * height;
  if (count == 0 || pixels.size() < count) return std::nullopt;
  dori_canvas::gfx::Image raster =
      dori_canvas::gfx::Image::create(static_cast<int>(std::min<std::uint32_t>(width, 1u << 30)),
                                      static_cast<int>(std::min<std::uint32_t>(height, 1u << 30)));
  if (!raster || static_cast<std::uint32_t>(raster.width()) != width) return std::nullopt;
  const int stride_words = raster.stride() / 4;
  std::uint32_t* out = raster.pixels();
  for (std::uint32_t y = 0; y < height; ++y) {
    std::copy_n(pixels.data() + std::size_t{y} * width, width, out + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_words));
    dori_canvas::gfx::premultiply(out + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_words), width);
  }
  raster.mark_dirty();
  Image image;
  image.frames_ = std::make_shared<const std::vector<Frame>>(std::vector<Frame>{{std::move(raster), 0}});
  image.width_ = width;
  image.height_ = height;
  image.id_ = next_id.fetch_add(1, std::memory_order_relaxed);
  return image;
}

}  // namespace dori_ui::image
