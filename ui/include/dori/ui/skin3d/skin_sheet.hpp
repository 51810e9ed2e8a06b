#pragma once
// The skin sheet every 3-D player figure works from: any skin picture
// (modern 64 x 64, old 64 x 32 half-height, or HD multiples of 64) as a
// square sheet in the modern layout with its base regions opaque, and the
// skin texture enlarged by a whole factor so skin pixels stay crisp.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/codec/codec.hpp"

namespace dori_ui::scene3d::texture {
class Texture;
}

namespace dori_ui::skin3d::model {

// A square sheet of width x width 0xAARRGGBB words (straight alpha), row by
// row; the width is a multiple of 64 (one skin unit is width / 64 pixels).
struct SkinPixels {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
};

// Skins wider than this give no sheet: a sheet holds width x width words.
inline constexpr std::uint32_t kMaxSkinWidth = 1024;
// What a skin picture may be: no wider or higher than kMaxSkinWidth, its
// first frame alone; a larger one is refused by its header.
inline constexpr dori_canvas::codec::Bound kSkinBound{kMaxSkinWidth, kMaxSkinWidth, 1};

// The sheet of a skin picture's bytes (its first frame); none for bytes
// that do not decode or a picture that is no skin: narrower than 64, lower
// than 32, wider than 1024, a width that is no multiple of 64, or neither
// square nor twice as wide as high. A half-height skin gains mirrored left
// limbs, and loses its hat when the hat region is wholly opaque. Decodes:
// worker threads only.
std::optional<SkinPixels> normalize_skin(std::span<const std::uint8_t> bytes);

// The sheet enlarged by 8 / (width / 64), at least 1, as a texture.
std::shared_ptr<const scene3d::texture::Texture> skin_texture(const SkinPixels& skin);

}  // namespace dori_ui::skin3d::model
