/*
 * Brings a skin picture to one form, a square sheet whose width is a multiple of 64, so later code
 * can count in 64-layout units. normalize_skin decodes and checks the picture, copies it into the
 * top of a blank sheet, fills in the left limbs of a half-height skin and then makes the base
 * regions opaque. skin_texture makes the texture from the result.
 */
#include "dori/ui/skin3d/skin_sheet.hpp"

#include <algorithm>

#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/skin3d/model.hpp"

namespace dori_ui::skin3d::model {

namespace {

// A rectangle in skin units (of a 64-wide skin), ends excluded.
struct Region {
  std::uint32_t x0, x1, y0, y1;
};

// Where a half-height skin's left leg and left arm come from: each row's
// rectangle at (x, y) goes mirrored to (x + dx, y + dy).
struct MirrorRow {
  std::uint32_t x, y;
  std::int32_t dx, dy;
  std::uint32_t w, h;
};

// The sources end at y = 32 and the targets start at y = 48, so no row overwrites what a later one
// reads.
constexpr MirrorRow kLegacyMirror[] = {
    {4, 16, 16, 32, 4, 4},   {8, 16, 16, 32, 4, 4},   {0, 20, 24, 32, 4, 12},  {4, 20, 16, 32, 4, 12},
    {8, 20, 8, 32, 4, 12},   {12, 20, 16, 32, 4, 12}, {44, 16, -8, 32, 4, 4},  {48, 16, -8, 32, 4, 4},
    {40, 20, 0, 32, 4, 12},  {44, 20, -8, 32, 4, 12}, {48, 20, -16, 32, 4, 12}, {52, 20, -8, 32, 4, 12},
};

constexpr Region kHat{32, 64, 0, 16};
constexpr Region kOpaque[] = {{0, 32, 0, 16}, {0, 64, 16, 32}, {16, 48, 48, 64}};

template <class F>
void for_each_pixel(std::vector<std::uint32_t>& sheet, std::uint32_t width, std::uint32_t s, const Region& r, F f) {
  for (std::size_t y = std::size_t{r.y0} * s; y < std::size_t{r.y1} * s; ++y) {
    for (std::size_t x = std::size_t{r.x0} * s; x < std::size_t{r.x1} * s; ++x) f(sheet[y * width + x]);
  }
}

// The old layout: a wholly opaque hat region is no hat; the left limbs are
// the right ones mirrored.
void convert_half_height(std::vector<std::uint32_t>& sheet, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t s = width / 64;
  bool opaque = true;
  // A single pixel with alpha below 128 is enough to keep the hat.
  for_each_pixel(sheet, width, s, kHat, [&](std::uint32_t p) { opaque = opaque && (p >> 24) >= 128; });
  if (opaque) for_each_pixel(sheet, width, s, kHat, [](std::uint32_t& p) { p = 0; });
  for (const MirrorRow& row : kLegacyMirror) {
    const std::size_t w = std::size_t{row.w} * s;
    const std::size_t to_x = static_cast<std::size_t>(static_cast<std::int64_t>(row.x) + row.dx) * s;
    const std::size_t to_y = static_cast<std::size_t>(static_cast<std::int64_t>(row.y) + row.dy) * s;
    for (std::size_t k = 0; k < std::size_t{row.h} * s; ++k) {
      const std::size_t from_y = std::size_t{row.y} * s + k;
      for (std::size_t c = 0; c < w; ++c) {
        const std::uint32_t p = from_y < height ? sheet[from_y * width + std::size_t{row.x} * s + c] : 0;
        // Columns are written from the right. At scale 1 the row {4, 20, 16, 32, 4, 12} puts the
        // pixel at (4, 20) on x = 4 + 16 + 3 = 23, y = 52.
        sheet[(to_y + k) * width + to_x + w - 1 - c] = p;
      }
    }
  }
}

}  // namespace

std::optional<SkinPixels> normalize_skin(std::span<const std::uint8_t> bytes) {
  const std::optional<image::Image> picture = image::decode(bytes, kSkinBound);
  if (!picture) return std::nullopt;
  // Zero, negative and NaN sizes all become 0, which the check below refuses before the sizes are
  // narrowed to 32 bits.
  const auto whole = [](double v) { return v > 0 ? static_cast<std::uint64_t>(v) : std::uint64_t{0}; };
  const std::uint64_t w = whole(picture->width()), h = whole(picture->height());
  if (h < 32 || w < 64 || w > kMaxSkinWidth) return std::nullopt;
  const auto width = static_cast<std::uint32_t>(w), height = static_cast<std::uint32_t>(h);
  // A 128 by 64 picture passes as half-height with scale 2 and a 64 by 64 one as full; 100 by 50
  // fails, as 100 is no multiple of 64.
  if (width % 64 != 0 || (width != 2 * height && width != height)) return std::nullopt;
  const std::vector<std::uint32_t> source = picture->to_argb();
  if (source.size() < std::size_t{width} * height) return std::nullopt;

  SkinPixels skin{std::vector<std::uint32_t>(std::size_t{width} * width, 0), width};
  // Sheet and source share a width, so the rows line up and the part below a half-height picture
  // stays 0.
  std::copy_n(source.begin(), std::size_t{width} * height, skin.pixels.begin());
  if (width == 2 * height) convert_half_height(skin.pixels, width, height);
  // This follows the conversion so that the mirrored left limbs are made opaque as well. The outer
  // layers lie outside these regions and keep their alpha.
  for (const Region& r : kOpaque) {
    for_each_pixel(skin.pixels, width, width / 64, r, [](std::uint32_t& p) { p |= 0xFF000000u; });
  }
  return skin;
}

std::shared_ptr<const scene3d::texture::Texture> skin_texture(const SkinPixels& skin) {
  // Small skins are enlarged towards 512 pixels: width 64 gives factor 8, 128 gives 4, and from
  // 512 upward the factor stays 1. The inner maximum keeps the divisor from being zero.
  const std::uint32_t factor = std::max<std::uint32_t>(1, 8 / std::max<std::uint32_t>(skin.width / 64, 1));
  return scene3d::texture::from_image_enlarged(skin.width, skin.width, skin.pixels, factor);
}

}  // namespace dori_ui::skin3d::model
