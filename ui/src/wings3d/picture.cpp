/*
 * Decodes pictures within a fixed side limit and turns them into ARGB pixels and a texture of
 * matching size, for both the wing model and its living textures.
 */
#include "dori/ui/wings3d/picture.hpp"

#include <algorithm>

#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::wings3d {

std::optional<image::Image> decode_picture(std::span<const std::uint8_t> bytes) {
  return image::decode(bytes, {kLargestPictureSide, kLargestPictureSide, 1});
}

// A negative size becomes 0 before the cast, which would otherwise wrap it to a huge unsigned
// number.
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
