#include "dori/ui/wings3d/picture.hpp"

#include <algorithm>

#include "dori/canvas/codec/codec.hpp"
#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::wings3d {

namespace {

bool too_large(std::uint64_t width, std::uint64_t height) {
  return width > kLargestPictureSide || height > kLargestPictureSide;
}

}  // namespace

std::optional<image::Image> decode_picture(std::span<const std::uint8_t> bytes) {
  if (const auto declared = dori_canvas::codec::declared_size(bytes)) {
    if (too_large(declared->width, declared->height)) return std::nullopt;
  }
  auto picture = image::decode(bytes);
  if (!picture || too_large(pixel_count(picture->width()), pixel_count(picture->height()))) return std::nullopt;
  return picture;
}

std::uint64_t pixel_count(double size) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, scene3d::saturate_i64(size)));
}

TexturePicture living_texture(const image::Image& picture) {
  TexturePicture out;
  out.pixels = picture.to_argb();
  out.width = pixel_count(picture.width());
  out.height = pixel_count(picture.height());
  out.texture = scene3d::texture::from_image(out.width, out.height, out.pixels);
  return out;
}

}  // namespace dori_ui::wings3d
