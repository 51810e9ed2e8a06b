#pragma once
// The world's light: no day and night, only depth and walls. Each frame a
// grid of light values around the view is lit from the sky, the glowing
// blocks and the bodies that carry light, spread to the neighbours, and
// laid over the frame as one small darkness picture stretched smoothly;
// then glows around the lights and, near the surface, faint light shafts.

#include <cstdint>
#include <vector>

#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::atmosphere {

// The visible range widened by seven cells on every side.
struct LightGrid {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::vector<double> light;  // column-major: x * rows + y
  std::vector<std::uint8_t> solid;
  double at(std::int32_t x, std::int32_t y) const;
};
inline constexpr std::int32_t kMargin = 7;

// The light of every grid cell, spread.
LightGrid light_grid(WorldGame& world, const draw::Range& range);
// The alpha of the darkness over a cell of light L.
std::uint32_t darkness_alpha(double light);
// The darkness colour of the current area (opaque, packed RGB).
std::uint32_t darkness_rgb(const WorldGame& world);

void light_frame(WorldGame& world, draw::Canvas& canvas, draw::State& state, const draw::Range& range, double time);
// Whether the shafts show: the overworld, the camera at most seven rows
// below the surface at its column.
bool light_shafts_shown(const WorldGame& world);
void draw_light_shafts(WorldGame& world, draw::Canvas& canvas, draw::State& state, double time);

}  // namespace dori_world::world_game::atmosphere
