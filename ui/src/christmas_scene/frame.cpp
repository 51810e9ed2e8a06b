// One frame of the holiday scene: the base, the aurora, twinkling stars,
// the sleigh, the scrolling hills, the overlay, then what glows, flickers
// and falls in front of it.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "christmas_scene/draw.hpp"

namespace dori_ui::christmas_scene {

namespace {

// Rebuilds scene.frame from the base for the moment scene.time, then paints pass after pass
// straight onto it, so the order of calls in render_frame is the order of depth. The passes write
// nothing but the frame: movement comes from sines of scene.time and from flakes and puffs that
// the caller has already moved. Soft edges share one method, in which a strength plus a small
// per-cell threshold is cut to a few steps, giving dithered bands. blend, glow, hills and
// sleigh_at are declared outside the unnamed namespace, so other files can call them.
constexpr std::array<std::uint32_t, 5> kLights{0xFFFF4A4A, 0xFF46F08A, 0xFFFFD24A, 0xFF55B8FF, 0xFFFF7AD9};
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kSleighDark = 0xFF0A0D20;

// Each row is 38 characters wide. A dot leaves the frame as it is, 'r' is the red cell, and
// anything else is dark. The red cell is in column 0 because the sleigh flies to the left.
constexpr std::array<std::string_view, 7> kSleigh{
    "..........#.#.......#.#.......#.#.....", "r#.......##.##.....##.##.....##.##....",
    "####....######....######....######....", ".#.#....#....#....#....#....#....#.#..",
    "................................#####.", "................................######",
    "................................#..#..",
};

std::uint32_t* cell_at(Scene& scene, std::int32_t x, std::int32_t y) { return frame_of(scene).at(x, y); }

void aurora(Scene& scene) {
  const double t = scene.time;
  const double h = scene.height;
  for (std::int32_t x = 0; x < scene.width; ++x) {
    // The envelope runs from -0.2 to 1 before the cut at 0, so some columns get no aurora at all
    // and the curtain has gaps that drift with time.
    const double e = std::max(0.0, 0.6 * std::sin(0.012 * x + 0.11 * t) + 0.4);
    const double u0 = 0.4 * std::sin(0.043 * x - 0.31 * t) + 0.6;
    const double u1 = 0.5 * std::sin(0.17 * x + 0.5 * t) + 0.5;
    // u0 lies in 0.2 to 1 and u1 in 0 to 1, so the ripples dim a column to no less than 0.6 of its
    // envelope.
    const double v = (0.4 * u1 * u0 + 0.6) * e;
    if (v <= 0.02) continue;
    const double c = 0.2 * h + 0.06 * h * std::sin(0.021 * x + 0.23 * t) + 0.025 * h * std::sin(0.053 * x - 0.15 * t);
    // The top edge is 0.08 to 0.18 of the height above c and the bottom edge 0.02 below it. The
    // span is therefore at least a tenth of the height, which keeps the division in rel away from
    // zero.
    const std::int32_t y0 = to_int(c - (0.05 * std::sin(0.031 * x + 0.2 * t) + 0.13) * h);
    const std::int32_t y1 = to_int(c + 0.02 * h);
    for (std::int32_t y = std::max(0, y0); y < std::min(scene.height, y1); ++y) {
      const double rel = static_cast<double>(y - y0) / (y1 - y0);
      // Strength climbs slowly from the top, about 0.22 halfway to the peak at 0.85, then drops to
      // 0.3 at the lower edge.
      const double p = rel < 0.85 ? std::pow(rel / 0.85, 2.2) : 1 - (rel - 0.85) / 0.15 * 0.7;
      // Cuts the strength to twelfths. With p * v at 0.5, a threshold of 0 gives 1/12 and one of
      // 0.5 gives 2/12, so neighbouring cells dither between the two steps.
      const double a = std::floor((threshold(x, y) * 0.04 + p * v * 0.3) * 12) / 12;
      if (a <= 0) continue;
      const std::uint32_t colour = rel < 0.5 ? mix(0xFF6A5CFF, 0xFF3FE0C8, std::clamp(2 * rel, 0.0, 1.0))
                                             : mix(0xFF3FE0C8, 0xFF5CFFA0, std::clamp(2 * (rel - 0.5), 0.0, 1.0));
      // Needs no null test, as both loops stay inside the grid.
      std::uint32_t* cell = cell_at(scene, x, y);
      *cell = mix(*cell, colour, std::min(1.0, a));
    }
  }
}

void twinkle(Scene& scene) {
  constexpr std::uint32_t kStarlight = 0xFFF4F0FF;
  for (const Star& s : scene.stars) {
    std::uint32_t* centre = cell_at(scene, s.x, s.y);
    if (!centre) continue;
    // The phase is in hundredths of a radian and also picks one of seven speeds, 0.8 to 2.3
    // radians a second, so stars don't pulse together. The mix below uses quarter steps: b of 0.6
    // gives 0.5, and b under 0.25 leaves the sky unchanged.
    const double b = s.brightness / 100.0 *
                     (0.45 * std::sin(s.phase / 100.0 + ((s.phase % 7) * 0.25 + 0.8) * scene.time) + 0.55);
    *centre = mix(*centre, kStarlight, std::clamp(std::floor(4 * b) / 4, 0.0, 1.0));
    // The sine factor never exceeds 1, so a sparkling star with a brightness of 50 or less shows
    // no rays.
    if (!s.sparkle || b <= 0.5) continue;
    const std::uint32_t ray = mix(*centre, kStarlight, std::min(1.0, 0.45 * b));
    for (const Cell n : {Cell{s.x - 1, s.y}, Cell{s.x + 1, s.y}, Cell{s.x, s.y - 1}, Cell{s.x, s.y + 1}}) {
      frame_of(scene).set(n.x, n.y, ray);
    }
  }
}

void sleigh(Scene& scene) {
  const std::optional<Cell> at = sleigh_at(scene);
  if (!at) return;
  const Grid grid = frame_of(scene);
  for (std::size_t row = 0; row < kSleigh.size(); ++row) {
    for (std::size_t col = 0; col < kSleigh[row].size(); ++col) {
      const char c = kSleigh[row][col];
      if (c == '.') continue;
      grid.set(at->x + std::int32_t(col), at->y + std::int32_t(row), c == 'r' ? 0xFFFF3A3A : kSleighDark);
    }
  }
  // A dotted line of every second cell joins the leading figure to the sleigh body at column 32.
  for (std::int32_t x = at->x + 4; x <= at->x + 32; x += 2) grid.set(x, at->y + 3, kSleighDark);
}

void lay_overlay(Scene& scene) {
  for (std::size_t i = 0; i < scene.frame.size(); ++i) {
    // Zero marks an empty overlay cell, through which sky and hills stay visible; any other value
    // replaces the frame cell outright, without mixing.
    if (scene.overlay[i] != 0) scene.frame[i] = scene.overlay[i];
  }
}

// Each window flickers as a whole, crossed by its bars.
void lit_windows(Scene& scene) {
  const Grid grid = frame_of(scene);
  for (const LitWindow& w : scene.windows) {
    // f stays within 0.7 and 1. The window's own position shifts both sines, so windows differ in
    // their flicker.
    const double f =
        std::clamp(0.85 + 0.15 * std::sin(0.7 * w.x + 7.3 * scene.time) * std::sin(w.y + 3.1 * scene.time), 0.0, 1.0);
    // At f = 1 the pane is 255, 217, 138; at 0.7 it falls to 234, 184, 109. Blue loses the largest
    // share, so a dim pane looks more orange.
    const std::uint32_t pane = 0xFF000000u | std::uint32_t(round_half_up(184 + 71 * f)) << 16 |
                               std::uint32_t(round_half_up(106 + 111 * f)) << 8 |
                               std::uint32_t(round_half_up(42 + 96 * f));
    const std::uint32_t top = 0xFF000000u | glass::pixel_scenes::mix_colors(pane, 0.6, 0xFFF2C8, 0.4);
    for (std::int32_t y = w.y; y < w.y + w.height; ++y) {
      for (std::int32_t x = w.x; x < w.x + w.width; ++x) {
        const bool bar = y == w.y + w.height / 2 || x == w.x + w.width / 2;
        grid.set(x, y, bar ? 0xFF3A2418 : y == w.y ? top : pane);
      }
    }
  }
}

void tree_lights(Scene& scene) {
  const Grid grid = frame_of(scene);
  // Every 2.5 seconds each light takes the next colour: colour 3 at step 4 gives index 2.
  // scene.time must not be negative, or the remainder could be a negative index.
  const std::int64_t step = effects::java::to_long(scene.time / 2.5);
  for (const TreeLight& l : scene.garland) {
    const std::uint32_t colour = kLights[std::size_t((l.colour + step) % 5)];
    // The phase is in thousandths of a radian. A cut below zero keeps a light on for about 61% of
    // its cycle of nearly 2.9 seconds.
    if (std::sin(l.phase / 1000.0 + 2.2 * scene.time) > -0.35) {
      grid.set(l.x, l.y, colour);
      blend(scene, l.x - 1, l.y, colour, 0.35);
      blend(scene, l.x + 1, l.y, colour, 0.35);
      blend(scene, l.x, l.y - 1, colour, 0.3);
      blend(scene, l.x, l.y + 1, colour, 0.3);
    } else {
      grid.set(l.x, l.y, scale(colour, 0.35));
    }
  }
}

// One bulb is dark at a time, moving along the wire three times a second.
void wire_lights(Scene& scene) {
  const Grid grid = frame_of(scene);
  const std::int64_t step = effects::java::to_long(3 * scene.time);
  for (std::size_t i = 0; i < scene.wire_bulbs.size(); ++i) {
    const WireBulb& b = scene.wire_bulbs[i];
    const std::uint32_t colour = kLights[std::size_t(b.colour)];
    // Bulbs four apart are dark together: at step 5 these are 3, 7, 11 and so on, at step 6 they
    // are 2, 6, 10, so the gap runs towards lower indices.
    if ((step + std::int64_t(i)) % 4 == 0) {
      grid.set(b.x, b.y, scale(colour, 0.4));
      grid.set(b.x, b.y + 1, scale(colour, 0.3));
      continue;
    }
    grid.set(b.x, b.y, colour);
    grid.set(b.x, b.y + 1, mix(colour, kWhite, 0.25));
    blend(scene, b.x - 1, b.y, colour, 0.3);
    blend(scene, b.x + 1, b.y, colour, 0.3);
    blend(scene, b.x, b.y + 2, colour, 0.35);
  }
}

void tree_star(Scene& scene) {
  // h pulses between 0.1 and 1 and drives the halo, the whiteness of the centre and the long rays
  // together.
  const double h = 0.45 * std::sin(2.6 * scene.time) + 0.55;
  // The halo goes first, because the solid star cells set afterwards must cover its middle.
  glow(scene, scene.star, 6, 0xFFFFE27A, 0.25 + 0.25 * h);
  const Grid grid = frame_of(scene);
  const auto [sx, sy] = scene.star;
  constexpr std::uint32_t kGold = 0xFFFFD84A;
  grid.set(sx, sy, mix(kGold, kWhite, std::clamp(0.6 * h, 0.0, 1.0)));
  for (const Cell c : {Cell{sx - 1, sy}, Cell{sx + 1, sy}, Cell{sx, sy - 1}, Cell{sx, sy + 1}, Cell{sx - 2, sy},
                       Cell{sx + 2, sy}, Cell{sx, sy - 2}, Cell{sx, sy + 2}}) {
    grid.set(c.x, c.y, kGold);
  }
  for (const Cell c : {Cell{sx - 1, sy - 1}, Cell{sx + 1, sy - 1}, Cell{sx - 1, sy + 1}, Cell{sx + 1, sy + 1}}) {
    grid.set(c.x, c.y, 0xFFCCAD3B);
  }
  // The outer rays appear for a little under a third of each pulse, to the top and both sides but
  // not downwards.
  if (h <= 0.8) return;
  for (const auto& [c, a] : {std::pair{Cell{sx, sy - 3}, 0.7}, std::pair{Cell{sx - 3, sy}, 0.5},
                             std::pair{Cell{sx + 3, sy}, 0.5}}) {
    if (std::uint32_t* cell = grid.at(c.x, c.y)) *cell = mix(*cell, kWhite, a);
  }
}

void smoke(Scene& scene) {
  const Grid grid = frame_of(scene);
  for (const Puff& p : scene.puffs) {
    // Fades evenly from 0.42 at age 0 through 0.21 at 3 to nothing at 6 seconds, the age past
    // which drift_smoke removes a puff, so none vanishes visibly.
    const double a = std::clamp((1 - p.age / 6) * 0.42, 0.0, 1.0);
    const std::int32_t side = p.age > 2.5 ? 2 : 1;
    const std::int32_t x0 = to_int(p.x);
    const std::int32_t y0 = to_int(p.y);
    for (std::int32_t y = y0; y < y0 + side; ++y) {
      for (std::int32_t x = x0; x < x0 + side; ++x) {
        if (std::uint32_t* cell = grid.at(x, y)) *cell = mix(*cell, 0xFFB8C0D8, a);
      }
    }
  }
}

void snowfall(Scene& scene) {
  for (const Flake& f : scene.flakes) {
    const std::int32_t x = to_int(f.x);
    const std::int32_t y = to_int(f.y);
    switch (f.size) {
      case 0:
        blend(scene, x, y, 0xFFDDE6FF, 0.45);
        break;
      case 1:
        blend(scene, x, y, kWhite, 0.85);
        break;
      default:
        // The largest flake covers two by two cells, strongest at its own cell and weakest
        // diagonally.
        blend(scene, x, y, kWhite, 0.95);
        blend(scene, x + 1, y, kWhite, 0.6);
        blend(scene, x, y + 1, kWhite, 0.6);
        blend(scene, x + 1, y + 1, 0xFFE6EEFF, 0.4);
        break;
    }
  }
}

}  // namespace

// Callers may pass cells beyond the edge, which are skipped, so halos need no bounds checks of
// their own. Alpha is clamped to 0 to 1.
void blend(Scene& scene, std::int32_t x, std::int32_t y, std::uint32_t colour, double alpha) {
  if (std::uint32_t* cell = cell_at(scene, x, y)) *cell = mix(*cell, colour, std::clamp(alpha, 0.0, 1.0));
}

// The radius must be above zero, as the distance is divided by it. Strength falls with the square
// of the distance to the rim and is cut to sixths: at the centre with strength 0.3, a threshold of
// 0 gives 1/6 and one of 0.6 gives 2/6.
void glow(Scene& scene, Cell centre, std::int32_t radius, std::uint32_t colour, double strength) {
  const Grid grid = frame_of(scene);
  for (std::int32_t dy = -radius; dy <= radius; ++dy) {
    for (std::int32_t dx = -radius; dx <= radius; ++dx) {
      const std::int32_t x = centre.x + dx;
      const std::int32_t y = centre.y + dy;
      std::uint32_t* cell = grid.at(x, y);
      const double d = std::hypot(dx, dy) / radius;
      if (!cell || d >= 1) continue;
      const double l = std::floor((threshold(x, y) * 0.06 + (1 - d) * (1 - d) * strength) * 6) / 6;
      if (l > 0) *cell = mix(*cell, colour, std::min(1.0, l));
    }
  }
}

void hills(Scene& scene, std::span<const std::int32_t> profile, std::uint32_t base, std::uint32_t slope,
           std::uint32_t snow, double offset) {
  const Grid grid = frame_of(scene);
  const std::int64_t w = scene.width;
  const std::int32_t end = std::min(scene.height, to_int(0.8 * scene.height));
  // The band moves by whole cells. render_frame passes 0.5 and 1.1 cells a second for the far and
  // near bands, which gives the parallax.
  const std::int64_t shift = to_int(offset);
  for (std::int32_t x = 0; x < scene.width; ++x) {
    // The second remainder keeps the index in range for a negative shift too: with w = 100, -1
    // becomes 99. The profile needs one entry per grid column.
    const std::int64_t i = ((x + shift) % w + w) % w;
    const std::int32_t top = profile[std::size_t(i)];
    const std::int32_t previous = profile[std::size_t((i - 1 + w) % w)];
    // A smaller row is higher, so this is ground rising to the right. The previous column wraps as
    // well, which keeps the seam shaded like the rest.
    const std::uint32_t ground = top < previous ? slope : base;
    for (std::int32_t y = std::max(0, top); y < end; ++y) {
      const std::int32_t r = y - top;
      // Two solid rows of snow, then two in a checkerboard fixed to the grid, not to the moving
      // hill.
      const bool snowy = r < 2 || (r < 4 && (x + y) % 2 == 0);
      grid.set(x, y, snowy ? snow : ground);
    }
  }
}

// A flight takes 16 seconds out of every 42. With the offset of 9 from paint, time 0 gives 33 and
// no sleigh; the first flight begins at 9 seconds. Adding 42 keeps the dividend positive before
// the offset is reached.
std::optional<Cell> sleigh_at(const Scene& scene) {
  const double since = std::fmod(scene.time + 42 - scene.sleigh_offset, 42);
  if (!(since <= 16)) return std::nullopt;
  const double s = since / 16;
  // x runs from 30 cells beyond the right edge to -40, which hides the 38-column sprite fully at
  // both ends. The height sinks from 0.12 to 0.17 of the scene with a sway of 3 cells.
  return Cell{round_half_up(30 + scene.width - (scene.width + 70) * s),
              round_half_up(0.05 * s * scene.height + 3 * std::sin(2 * std::numbers::pi * s) + 0.12 * scene.height)};
}

// Copying the base first wipes the previous frame, so blends never pile up. Lights and smoke must
// follow lay_overlay, which would otherwise paint over them, and hills must precede it to stay
// behind the village.
void render_frame(Scene& scene) {
  scene.frame = scene.base;
  aurora(scene);
  twinkle(scene);
  sleigh(scene);
  hills(scene, scene.far_hills, 0xFF2B3470, 0xFF38438A, 0xFFB6C2EC, 0.5 * scene.time);
  hills(scene, scene.near_hills, 0xFF1E2655, 0xFF27326A, 0xFFD2DCF6, 1.1 * scene.time);
  lay_overlay(scene);
  lit_windows(scene);
  tree_lights(scene);
  wire_lights(scene);
  glow(scene, scene.lamp, 7, 0xFFFFD58A, 0.3 + 0.04 * std::sin(5 * scene.time));
  tree_star(scene);
  smoke(scene);
  snowfall(scene);
}

}  // namespace dori_ui::christmas_scene
