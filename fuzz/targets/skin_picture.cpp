// Skin pictures from outside (a player's skin from the services, a skin
// file picked or kept in the library): the 3-D figure's sheet, decoded
// within a skin's bound, and the library's classic skins.

#include <cstddef>
#include <cstdint>
#include <span>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto sheet = dori_ui::skin3d::model::normalize_skin(bytes)) {
    (void)dori_ui::skin3d::model::skin_texture(*sheet);
  }
  (void)dori_canvas::codec::decode(bytes, dori_canvas::image::kClassicSkin);
  return 0;
}
