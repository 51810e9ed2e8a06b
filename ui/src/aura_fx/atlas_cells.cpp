/*
 * Cuts single sprite cells out of the wings atlas and tints them for the aura painters. Cells up
 * to 255 come from a mask map, the atlas's alpha reduced to a square and kept for each resources
 * directory; higher cells come straight from the atlas's coloured squares, halved in size.
 * `sprite_cell` turns a sprite number into a cell, and `atlas_cell` looks that cell up in a cache
 * before it makes a picture. The mask maps are shared between threads behind one mutex.
 */
#include "dori/ui/aura_fx/atlas_cells.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "dori/core/env.hpp"
#include "dori/immortal.hpp"
#include "dori/ui/wings3d/atlas.hpp"

namespace dori_ui::aura_fx {

namespace {

using dori_canvas::image::Image;

constexpr std::size_t kMostCells = 800;
constexpr std::uint64_t kSide = kMaskMapSide;
constexpr std::uint32_t kTile = 64;
constexpr std::uint32_t kTilesPerRow = 8;
constexpr std::int32_t kMaskCells = 64;  // inside the map
constexpr std::uint64_t kSquare = 128;
constexpr std::uint64_t kSquaresPerRow = 16;
constexpr std::uint64_t kInset = 8;
constexpr std::uint32_t kColourCell = 56;

// Maps stay for the process: threads still painting at exit may read them.
struct MaskMaps {
  // Guards both `maps` and `made`.
  std::mutex mutex;
  std::map<std::filesystem::path, std::shared_ptr<const MaskMap>> maps;
  std::size_t made = 0;
};

MaskMaps& mask_maps() {
  static dori::Immortal<MaskMaps> maps;
  return *maps;
}

// One box-filter step from `from` values along an axis to kSide: a kernel
// of ceil(from / kSide) values, starting half a kernel (rounded down, at
// most) before the output position's place, clamped to the ends.
struct Box {
  std::uint64_t from;  // source values along the filtered axis
  std::uint64_t kernel;
  std::uint64_t half;

  // The shift is half the kernel, rounded down, for a kSide of 512. 2048 values give a kernel of 4
  // and a half of 2; 256 values give 1 and 0, so each value is simply read twice.
  explicit Box(std::uint64_t n) : from(n), kernel((n + kSide - 1) / kSide), half((n + 511) >> 10) {}

  // The mean of the kernel's source values for output position j;
  // `at(i)` reads source position i.
  template <class At>
  std::uint8_t mean(std::uint64_t j, At&& at) const {
    // Signed, since the kernel can start before the first value: with 2048 values, position 0
    // starts at -2 and reads 0, 0, 0, 1 after clamping, and position 1 reads 2 to 5.
    const auto start = static_cast<std::int64_t>(from * j / kSide) - static_cast<std::int64_t>(half);
    const auto last = static_cast<std::int64_t>(from) - 1;
    std::uint64_t sum = 0;
    for (std::uint64_t k = 0; k < kernel; ++k) {
      sum += at(static_cast<std::uint64_t>(std::clamp(start + static_cast<std::int64_t>(k), std::int64_t{0}, last)));
    }
    return static_cast<std::uint8_t>(sum / kernel);
  }
};

Picture transparent(std::uint32_t side) { return std::make_shared<const Image>(side, side); }

Picture mask_cell(const MaskMap& map, std::int32_t cell, std::uint32_t color) {
  // Numbers outside the map, such as the 64 that `sprite_cell` gives for sprites below 5, paint
  // nothing.
  if (cell < 0 || cell >= kMaskCells) return transparent(kTile);
  // Each channel goes to the middle of its step of 16: 0x37 becomes 0x38. `atlas_cell` drops the
  // same low bits from its key, so colours that share a key also share a tint.
  const std::uint32_t rgb = (color & 0xF0F0F0) + 0x080808;
  const auto n = static_cast<std::uint32_t>(cell);
  // Cell 10 is column 2 of row 1: left 128, top 64.
  const std::size_t left = n % kTilesPerRow * kTile;
  const std::size_t top = n / kTilesPerRow * kTile;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kTile) * kTile);
  for (std::size_t i = 0; i < kTile; ++i) {
    for (std::size_t j = 0; j < kTile; ++j) {
      pixels[i * kTile + j] = std::uint32_t{map[(top + i) * kSide + left + j]} << 24 | rgb;
    }
  }
  return std::make_shared<const Image>(Image::from_pixels(kTile, kTile, std::move(pixels)));
}

Picture colour_cell(const wings3d::Atlas& atlas, std::int32_t cell, std::uint32_t color) {
  // Needs a cell of 256 or more, which `atlas_cell` sees to. Cell 452 is square 196, column 4 of
  // row 12, so its picture starts at x 520, y 1544. The 56 output pixels read two source pixels
  // each, 112 in all, which leaves an inset of 8 on either side of the 128.
  const auto k = static_cast<std::uint64_t>(cell) - 256;
  const std::uint64_t x0 = kSquare * (k % kSquaresPerRow) + kInset;
  const std::uint64_t y0 = kSquare * (k / kSquaresPerRow) + kInset;
  const std::uint32_t tint[3] = {((color >> 16) & 0xF0) | 8, ((color >> 8) & 0xF0) | 8, (color & 0xF0) | 8};
  const auto pixel = [&](std::uint64_t x, std::uint64_t y) -> std::uint32_t {
    const std::uint64_t at = y * atlas.width + x;
    // Reads past the end of the atlas count as transparent.
    return at < atlas.pixels.size() ? atlas.pixels[at] : 0;
  };
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kColourCell) * kColourCell);
  for (std::uint32_t i = 0; i < kColourCell; ++i) {
    for (std::uint32_t j = 0; j < kColourCell; ++j) {
      std::uint64_t alpha = 0;
      std::uint64_t sums[3] = {0, 0, 0};
      for (std::uint64_t d = 0; d < 4; ++d) {
        const std::uint32_t p = pixel(x0 + 2 * j + (d & 1), y0 + 2 * i + (d >> 1));
        const std::uint64_t a = p >> 24;
        alpha += a;
        // Colours are weighted by alpha, so that clear neighbours don't darken an edge. One opaque
        // white pixel among three clear ones gives alpha 63 but keeps a full white to tint.
        for (int c = 0; c < 3; ++c) sums[c] += (p >> (16 - 8 * c) & 255) * a;
      }
      // Leaves the pixel clear, and keeps the division by `alpha` below from dividing by zero.
      if (alpha == 0) continue;
      std::uint32_t out = static_cast<std::uint32_t>(alpha / 4) << 24;
      for (int c = 0; c < 3; ++c) out |= static_cast<std::uint32_t>(sums[c] / alpha * tint[c] / 255) << (16 - 8 * c);
      pixels[static_cast<std::size_t>(i) * kColourCell + j] = out;
    }
  }
  return std::make_shared<const Image>(Image::from_pixels(kColourCell, kColourCell, std::move(pixels)));
}

}  // namespace

// Results below 64 are mask cells and those above 255 coloured squares: 7 gives 24, 12 gives 31,
// 40 gives 452 and 52 gives 468.
std::int32_t sprite_cell(std::uint32_t sprite) {
  if (sprite < 5) return kMaskCells;
  if (sprite == 5) return 6;
  if (sprite == 6) return 7;
  if (sprite <= 11) return static_cast<std::int32_t>(sprite + 17);
  if (sprite <= 30) return static_cast<std::int32_t>(sprite + 19);
  if (sprite <= 39) return 0;
  if (sprite <= 51) return static_cast<std::int32_t>(sprite + 412);
  return static_cast<std::int32_t>(sprite + 416);
}

// Filters along the rows first, then down the columns of that result, rounding down each time.
// Input without one whole row gives an all-zero map, and a last row that is cut short is left out.
MaskMap reduce_alpha(std::uint64_t width, std::span<const std::uint32_t> argb) {
  MaskMap map(kSide * kSide, 0);
  if (width == 0 || argb.size() < width) return map;
  const std::uint64_t height = argb.size() / width;
  const Box across(width);
  const Box down(height);
  std::vector<std::uint8_t> rows(height * kSide);
  for (std::uint64_t r = 0; r < height; ++r) {
    const std::uint32_t* row = argb.data() + r * width;
    for (std::uint64_t j = 0; j < kSide; ++j)
      rows[r * kSide + j] = across.mean(j, [&](std::uint64_t c) { return row[c] >> 24; });
  }
  for (std::uint64_t c = 0; c < kSide; ++c) {
    for (std::uint64_t j = 0; j < kSide; ++j)
      map[c * kSide + j] = down.mean(c, [&](std::uint64_t r) { return rows[r * kSide + j]; });
  }
  return map;
}

// The lock is held while a map is made, so that threads asking for the same directory wait for one
// map and don't each build their own.
std::shared_ptr<const MaskMap> mask_map(const dori_core::Env& atlas) {
  MaskMaps& maps = mask_maps();
  // Taken before the atlas loader's own lock, never after it.
  const std::lock_guard hold(maps.mutex);
  if (const auto it = maps.maps.find(atlas.resources_dir); it != maps.maps.end()) return it->second;
  const std::shared_ptr<const wings3d::Atlas> picture = wings3d::load_atlas(atlas);
  auto map = std::make_shared<const MaskMap>(reduce_alpha(picture->width, picture->pixels));
  ++maps.made;
  maps.maps.emplace(atlas.resources_dir, map);
  return map;
}

bool mask_map_made(const dori_core::Env& atlas) {
  MaskMaps& maps = mask_maps();
  // Doesn't wait: while another thread holds the lock, perhaps for as long as it takes to make a
  // map, the answer is false. False therefore means "not made, or not known just now".
  const std::unique_lock hold(maps.mutex, std::try_to_lock);
  return hold.owns_lock() && maps.maps.contains(atlas.resources_dir);
}

std::size_t mask_maps_made() {
  MaskMaps& maps = mask_maps();
  const std::lock_guard hold(maps.mutex);
  return maps.made;
}

Picture atlas_cell(const dori_core::Env& atlas, std::int32_t cell, std::uint32_t color) {
  CacheLookup lookup;
  auto& cells = lookup.cache().cells;
  // Checked before the lookup, so even a cell that is cached is made again once the count has
  // passed the limit.
  if (cells.size() > kMostCells) cells.clear();
  // The key doesn't name the atlas, so pictures of another resources directory have to go before
  // the lookup.
  if (lookup.cache().cells_atlas != atlas.resources_dir) {
    cells.clear();
    lookup.cache().cells_atlas = atlas.resources_dir;
  }
  // The cell takes the upper 32 bits; the cast to unsigned keeps a negative one within them. Cell
  // 6 in 0xFF37A2C4 has the key 0x000000060030A0C0.
  const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(cell)} << 32 | (color & 0xF0F0F0);
  return find_or_make(cells, key, [&] {
    return cell <= 255 ? mask_cell(*mask_map(atlas), cell, color)
                       : colour_cell(*wings3d::load_atlas(atlas), cell, color);
  });
}

}  // namespace dori_ui::aura_fx
