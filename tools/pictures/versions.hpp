#pragma once
// The Minecraft version pictures: a wide scene for every version the
// launcher offers, a sky, block hills and a motif of the version's own.

#include <cstddef>
#include <span>
#include <string_view>

#include "dori/canvas/gfx/canvas.hpp"

namespace dori_pictures {

inline constexpr int kVersionWidth = 1408;
inline constexpr int kVersionHeight = 792;

// The versions that have a picture, oldest first.
std::span<const std::string_view> picture_versions();

// Paints picture `index` of picture_versions() on a kVersionWidth x
// kVersionHeight canvas.
void draw_version(dori_canvas::gfx::Canvas& canvas, std::size_t index);

}  // namespace dori_pictures
