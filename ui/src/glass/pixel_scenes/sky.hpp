#pragma once
// The landscape scenes "sunset", "sakura", "aurora" and "snow": a banded
// sky with stars, a sun or a cratered moon, flat clouds, an aurora, four
// hills from far to near behind a band of mist, trees on the two nearest
// and, in two scenes, drifting petals or snow.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "glass/pixel_scenes/canvas.hpp"

namespace dori_ui::glass::pixel_scenes {

enum class SkyKind : std::uint8_t { Plain = 0, Blossom = 1, Aurora = 2, Snow = 3 };

struct SkyPalette {
  std::array<std::uint32_t, 11> bands;  // top band first
  std::uint32_t dither;
  std::uint32_t star;
  std::uint32_t sun_glow;
  std::uint32_t sun;
  std::uint32_t sun_core;
  std::uint32_t cloud;
  std::uint32_t cloud_light;
  std::uint32_t r1;
  std::uint32_t r1hi;
  std::uint32_t r2;
  std::uint32_t r2hi;
  std::uint32_t mist;
  std::uint32_t r3;
  std::uint32_t r4;
  std::uint32_t sun_x;
  std::uint32_t sun_y;
  std::uint32_t accent_a;  // 0 where the scene has no use for it
  std::uint32_t accent_b;
  std::uint32_t accent_c;
  SkyKind kind;
  bool night;
};

extern const SkyPalette kSnowPalette;
extern const SkyPalette kAuroraPalette;
extern const SkyPalette kSakuraPalette;
extern const SkyPalette kSunsetPalette;

// One height per 8-pixel column, x = 0 to 1280.
using RidgeProfile = std::array<std::int32_t, 161>;

// The sky band (0 to 10) of a row at t = y / 799: the first band whose end
// is at least t, so a row on a boundary takes the upper band.
int sky_band(double t);

// A hill line from two smooth tables of draws from the seed.
RidgeProfile ridge_profile(std::uint64_t seed, double base, double amplitude, double scale);
// Snow caps down to the snow line when one is given, else the cells that
// face the sun at sun_x.
void ridge_highlight(SceneCanvas& canvas, std::string_view style, const RidgeProfile& ridge, std::uint32_t sun_x,
                     std::optional<std::int32_t> snow_line);
// `count` pines (snow-tipped with a snow style) or, with a blossom style,
// blossom trees standing on the ridge.
void plant_trees(SceneCanvas& canvas, std::string_view style, const RidgeProfile& ridge, std::uint64_t seed,
                 int count, std::int32_t min_height, std::int32_t max_height, std::optional<std::string_view> blossom,
                 std::optional<std::string_view> snow);

// Records every shape and style of the scene on the canvas.
void draw_sky(SceneCanvas& canvas, const SkyPalette& palette);
// draw_sky on a new canvas, composed.
ScenePixels paint_sky(const SkyPalette& palette, std::int32_t step = 1);

}  // namespace dori_ui::glass::pixel_scenes
