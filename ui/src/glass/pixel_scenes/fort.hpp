#pragma once
// The cavern scenes "nether" and "amethyst": far ridges under a warm haze,
// a fortress wall with a tower, a sloping ground with giant fungi, a jagged
// ceiling with stalactites and glow clusters, a lava lake, embers and ash.
// Both scenes share the geometry rules; palette and seed differ.

#include <array>
#include <cstdint>

#include "glass/pixel_scenes/canvas.hpp"

namespace dori_ui::glass::pixel_scenes {

struct FortPalette {
  std::array<Stop, 3> stops;
  std::uint64_t seed;
  // One per style, in painting order ("far1" first, "ash" last).
  std::array<std::uint32_t, 34> colors;
};

extern const FortPalette kNetherPalette;
extern const FortPalette kAmethystPalette;

// Records every shape and style of the scene on the canvas.
void draw_fort(SceneCanvas& canvas, const FortPalette& palette);
// draw_fort on a new canvas, composed.
ScenePixels paint_fort(const FortPalette& palette, std::int32_t step = 1);

}  // namespace dori_ui::glass::pixel_scenes
