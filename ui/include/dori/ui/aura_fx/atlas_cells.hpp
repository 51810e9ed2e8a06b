#pragma once
// Pictures cut from the cosmetic texture atlas "aura/atlas.png" for the
// effect renderer's sprites and quads, tinted and kept per thread.
//
// Cells 0..255 are mask cells: the atlas's alpha is reduced once per
// atlas to a 512 x 512 coverage map, and mask cell n is its 64 x 64 tile at
// column n mod 8, row n div 8 (so cells 64..255 are transparent), painted
// in the colour. Cells 256 and above are colour cells: cell 256 + k is the
// 128 x 128 square of the atlas at column k mod 16, row k div 16, whose
// interior 8 pixels in from each edge is halved to 56 x 56 and tinted.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dori/ui/aura_fx/sprite_cache.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::aura_fx {

inline constexpr int kMaskMapSide = 512;

// kMaskMapSide x kMaskMapSide coverage bytes, row by row.
using MaskMap = std::vector<std::uint8_t>;

// The atlas cell of sprite number 5..255: 5 and 6 are mask cells 6 and 7,
// 7..11 mask cells 24..28, 12..30 mask cells 31..49, 31..39 mask cell 0,
// 40..51 colour cells 196..207 (cells 452..463) and 52 on colour cells
// 212 on (cells 468 on). Numbers below 5 name no sprite: a transparent
// cell.
std::int32_t sprite_cell(std::uint32_t sprite);

// The alpha of a picture `width` pixels wide (height: pixel count / width)
// reduced to a mask map by two box filters, rows first; all zero without
// one whole row of pixels.
MaskMap reduce_alpha(std::uint64_t width, std::span<const std::uint32_t> argb);

// The mask map of the atlas of the handle's resource folder: loaded and
// reduced once per folder for the process (the first caller waits for
// both, so a worker thread warms it), then shared.
std::shared_ptr<const MaskMap> mask_map(const dori_core::Env& atlas);
// Whether the mask map of the handle's folder is made: never waits for one
// being made (then false).
bool mask_map_made(const dori_core::Env& atlas);
// How many mask maps the process has made (tests).
std::size_t mask_maps_made();

// The 64 x 64 mask cell or 56 x 56 colour cell `cell` of the handle's
// atlas tinted by the colour's high nibbles; transparent where the atlas
// has nothing. Any thread; may load the atlas.
Picture atlas_cell(const dori_core::Env& atlas, std::int32_t cell, std::uint32_t color);

}  // namespace dori_ui::aura_fx
