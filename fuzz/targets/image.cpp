// Pictures from outside (skins, profile icons, server icons, catalogue
// icons): PNG, JPEG, GIF and WebP decoding, and a skin cut into its parts.

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/skin.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)dori_canvas::codec::decode_image(bytes, dori_canvas::codec::kOwnPicture);
  (void)dori_canvas::image::SkinParts::load(bytes, size % 2 == 1);
  return 0;
}
