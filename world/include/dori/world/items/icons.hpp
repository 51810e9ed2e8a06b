#pragma once
// Every item id's 16 x 16 icon, painted in code from a generator seeded by
// the id and kept in a cache of the asking thread for the thread's life.
// Seventeen ground blocks have two more variants chosen by the tile's
// position. The images are shared without atomic counts: they never leave
// the thread that asked for them.

#include <cstdint>
#include <memory>

#include "dori/canvas/image/pixels.hpp"
#include "dori/world/items/kit.hpp"

namespace dori_world::items {

using Icon = std::shared_ptr<const dori_canvas::image::Image>;

// The icon of `id`; ids without a picture give a transparent one.
Icon icon(std::int32_t id);
// The icon to draw for tile `id` at column x, row y: one of three variants
// for the ground blocks, else the plain icon.
Icon tile_icon(std::int32_t id, std::int32_t x, std::int32_t y);
// The pixels of `id` in variant 0 (plain), 1 or 2, painted afresh.
Pixels paint_icon(std::int32_t id, std::uint32_t variant);

// Whether `id` is a ground block with variants, and the variant its tile
// at (x, y) shows (0 plain, 1 or 2).
bool has_variants(std::int32_t id);
std::uint32_t variant_at(std::int32_t x, std::int32_t y);

// Empties the calling thread's picture caches (the icons, the creatures'
// and the bosses'); later requests paint again.
void clear_caches();

}  // namespace dori_world::items
