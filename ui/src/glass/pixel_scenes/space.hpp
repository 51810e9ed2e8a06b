#pragma once
// The space scenes "space" and "ocean": a deep-space gradient crossed by a
// nebula band, dust, stars and twinkles, a shooting star, a ringed planet,
// a small moon on the other side and the cratered horizon of a world along
// the bottom. The planet's side turns the band, the rings, the light and the
// moon around.

#include <array>
#include <cstdint>

#include "glass/pixel_scenes/canvas.hpp"

namespace dori_ui::glass::pixel_scenes {

struct SpacePalette {
  std::array<Stop, 3> stops;
  std::uint64_t seed;
  // One per style in painting order ("mag1" first, "cr1" last), leaving out
  // the shooting star's white head.
  std::array<std::uint32_t, 38> colors;
  std::uint32_t planet_x;
  std::uint32_t planet_y;
};

extern const SpacePalette kSpacePalette;
extern const SpacePalette kOceanPalette;

// Records every shape and style of the scene on the canvas.
void draw_space(SceneCanvas& canvas, const SpacePalette& palette);
// draw_space on a new canvas, composed.
ScenePixels paint_space(const SpacePalette& palette, std::int32_t step = 1);

}  // namespace dori_ui::glass::pixel_scenes
