#pragma once
// The holiday scene's cell arithmetic and drawing routines: the dither
// threshold, colour mixes, the village's ground lines, and what draws the
// still figures on the overlay and the moving parts on the frame. Colours
// are opaque 0xFFRRGGBB words; a position outside the grid is skipped.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dori/ui/christmas_scene.hpp"
#include "dori/ui/effects/java.hpp"
#include "dori/ui/splitmix.hpp"
#include "glass/pixel_scenes/canvas.hpp"

namespace dori_ui::christmas_scene {

// round(v) = floor(v + 0.5) and trunc(v), both saturated to 32 bits.
using effects::java::to_int;
using glass::pixel_scenes::round_half_up;

// One grid-sized buffer of the scene.
class Grid {
 public:
  Grid(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height)
      : pixels_(pixels), width_(width), height_(height) {}

  bool inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The cell, or null outside the grid.
  std::uint32_t* at(std::int32_t x, std::int32_t y) const {
    return inside(x, y) ? &pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] : nullptr;
  }
  void set(std::int32_t x, std::int32_t y, std::uint32_t colour) const {
    if (std::uint32_t* cell = at(x, y)) *cell = colour;
  }
  // Columns x0 to x1 of row y.
  void row(std::int32_t y, std::int32_t x0, std::int32_t x1, std::uint32_t colour) const {
    for (std::int32_t x = x0; x <= x1; ++x) set(x, y, colour);
  }

 private:
  std::span<std::uint32_t> pixels_;
  std::int32_t width_;
  std::int32_t height_;
};

// Sets the cells with dx^2 + dy^2 <= limit around the centre to colour(dx,
// dy); the limit is below (r + 1)^2.
template <class Colour>
void disc(const Grid& grid, Cell centre, std::int32_t r, std::int32_t limit, Colour colour) {
  for (std::int32_t dy = -r; dy <= r; ++dy) {
    for (std::int32_t dx = -r; dx <= r; ++dx) {
      if (dx * dx + dy * dy <= limit) grid.set(centre.x + dx, centre.y + dy, colour(dx, dy));
    }
  }
}

inline Grid overlay_of(Scene& scene) { return Grid(scene.overlay, scene.width, scene.height); }
inline Grid frame_of(Scene& scene) { return Grid(scene.frame, scene.width, scene.height); }

// The ordered-dither threshold of a cell, in (0, 1).
double threshold(std::int32_t x, std::int32_t y);
// Each channel floor(c0 (1 - t) + c1 t + 0.5); opaque.
std::uint32_t mix(std::uint32_t c0, std::uint32_t c1, double t);
// Each channel floor(channel k + 0.5); opaque.
std::uint32_t scale(std::uint32_t colour, double k);

// The row of the village's ground in a column.
std::int32_t village_ground(const Scene& scene, std::int32_t x);
// The front snow bank's line before it is flattened, and the column where
// the chart view's figure stands on it.
double bank_curve(const Scene& scene, double x);
std::int32_t figure_column(const Scene& scene);
// The top row of the front snow bank, flat around the figure's column.
std::int32_t bank(const Scene& scene, std::int32_t x);

// On the overlay. A pine with its trunk in column x, standing on the row
// above b, n rows high.
void pine(Scene& scene, std::int32_t x, std::int32_t b, std::int32_t n, std::uint32_t dark, std::uint32_t mid,
          std::uint32_t snow);
// A house centred on column a whose wall ends on the row above gr; adds its
// windows and its chimney. The icicles draw from the stream.
void house(Scene& scene, std::int32_t a, std::int32_t gr, std::int32_t w, std::int32_t h, std::uint32_t wall,
           std::uint32_t roof, SplitMix64& random);
void snowman(Scene& scene);
void street_lamp(Scene& scene);
void tree(Scene& scene, SplitMix64& random);
void light_wire(Scene& scene);

// On the frame. A hill band from its profile, slid left by the offset.
void hills(Scene& scene, std::span<const std::int32_t> profile, std::uint32_t base, std::uint32_t slope,
           std::uint32_t snow, double offset);
void glow(Scene& scene, Cell centre, std::int32_t radius, std::uint32_t colour, double strength);
// The frame cell becomes mix(cell, colour, alpha clamped to 0..1).
void blend(Scene& scene, std::int32_t x, std::int32_t y, std::uint32_t colour, double alpha);
// The sleigh's top-left cell at the scene's time, while it is up.
std::optional<Cell> sleigh_at(const Scene& scene);

}  // namespace dori_ui::christmas_scene
