#pragma once
// The pictures of wings and their effects: decoded only up to a bounded
// size, and turned into the pixels and the 3-D texture the viewers use.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::wings3d {

// Pictures wider or taller than this are refused before they are decoded.
inline constexpr std::uint32_t kLargestPictureSide = 2048;

// The decoded picture, or nothing when the bytes are not a picture or it
// is larger than kLargestPictureSide on a side.
std::optional<image::Image> decode_picture(std::span<const std::uint8_t> bytes);

// A picture's first frame as straight-alpha 0xAARRGGBB words, row by row,
// and the shared texture made from them.
struct TexturePicture {
  std::vector<std::uint32_t> pixels;
  std::shared_ptr<const scene3d::texture::Texture> texture;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};
TexturePicture living_texture(const image::Image& picture);

// A size held in a double as a whole number of pixels: negative and
// not-a-number give 0, the fraction is dropped, huge values saturate.
std::uint64_t pixel_count(double size);

}  // namespace dori_ui::wings3d
