// The sprite atlas of one effect loop: tiles painted on first use from the
// shared sprite sheet, tinted and faded to their intensity level.

#include <algorithm>
#include <cmath>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/wings3d/atlas.hpp"

namespace dori_ui::skin3d::limb_fx {

SpriteAtlas::SpriteAtlas(std::shared_ptr<const wings3d::Atlas> sheet)
    : sheet_(std::move(sheet)),
      coverage_(std::size_t{kSize} * kSize, 0),
      colour_(std::size_t{kSize} * kSize, 0xFF000000u) {}

std::optional<std::uint32_t> SpriteAtlas::tile(std::uint32_t sprite, std::int32_t tint, float intensity) {
  const int level = static_cast<int>(std::lround(std::clamp(intensity, 0.0f, 1.0f) * 10));
  if (level == 0) return std::nullopt;
  const auto key = std::tuple{sprite, static_cast<std::uint32_t>(tint) & 0xFFFFFFu, level};
  if (const auto it = slots_.find(key); it != slots_.end()) return it->second;
  if (slots_.size() >= kTiles) return std::nullopt;
  const auto slot = static_cast<std::uint32_t>(slots_.size());
  slots_.emplace(key, slot);
  paint(slot, sprite, std::get<1>(key), level);
  dirty = true;
  return slot;
}

void SpriteAtlas::paint(std::uint32_t slot, std::uint32_t sprite, std::uint32_t tint, int level) {
  std::uint64_t x0 = 0, y0 = 0, span = 0;
  // Numbers below 256 name 256 pixel cells, eight to a row. Higher ones name 128 pixel cells,
  // sixteen to a row, with 8 pixels trimmed at each edge: 507 starts at x 11 * 128 + 8 = 1416 and
  // y 15 * 128 + 8 = 1928.
  if (sprite < 256) {
    x0 = (sprite % 8) * 256;
    y0 = (sprite / 8) * 256;
    span = 256;
  } else {
    x0 = (sprite % 16) * 128 + 8;
    y0 = ((sprite - 256) / 16) * 128 + 8;
    span = 112;
  }
  // A null sheet, or a position outside the sheet, reads as 0 and so leaves transparent pixels.
  const std::uint64_t width = sheet_ ? sheet_->width : 0;
  const std::uint64_t height = width ? sheet_->pixels.size() / width : 0;
  const auto source = [&](std::uint64_t x, std::uint64_t y) -> std::uint32_t {
    return x < width && y < height ? sheet_->pixels[y * width + x] : 0;
  };
  const std::size_t origin = std::size_t{slot / kPerRow} * kTile * kSize + std::size_t{slot % kPerRow} * kTile;
  for (std::uint32_t i = 0; i < kTile; ++i) {
    // Clamping repeats the first and last sample in the tile's border. Samples sit in the middle
    // of their step: a span of 256 reads offsets 4, 12 and so on up to 252.
    const std::uint64_t sy = y0 + (span / 2 + span * std::uint64_t(std::clamp<int>(int(i) - 3, 0, 31))) / 32;
    for (std::uint32_t j = 0; j < kTile; ++j) {
      const std::uint64_t sx = x0 + (span / 2 + span * std::uint64_t(std::clamp<int>(int(j) - 3, 0, 31))) / 32;
      const std::uint32_t p = source(sx, sy);
      const double f = static_cast<double>(p >> 24) / 255 * level / 10;
      std::uint32_t rgb = 0;
      for (int shift : {16, 8, 0}) {
        const double c = static_cast<double>((p >> shift) & 0xFF) * ((tint >> shift) & 0xFF) / 255 * f;
        rgb |= static_cast<std::uint32_t>(std::lround(c)) << shift;
      }
      // Coverage keeps the alpha over black and colour keeps an opaque pixel, so the fade f has to
      // be worked into both.
      coverage_[origin + std::size_t{i} * kSize + j] = static_cast<std::uint32_t>(std::lround(f * 255)) << 24;
      colour_[origin + std::size_t{i} * kSize + j] = 0xFF000000u | rgb;
    }
  }
}

std::pair<std::shared_ptr<const scene3d::texture::Texture>, std::shared_ptr<const scene3d::texture::Texture>>
SpriteAtlas::textures() const {
  return {scene3d::texture::from_image(kSize, kSize, coverage_), scene3d::texture::from_image(kSize, kSize, colour_)};
}

}  // namespace dori_ui::skin3d::limb_fx
