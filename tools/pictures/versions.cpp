/*
 * Paints each picture back to front from one row of a constant table: sky gradient and sky motif,
 * far ridge, haze, middle ridge, front ground, then what stands on it. Later layers cover earlier
 * ones, so the order of calls is part of the picture. Scattered details come from a hash of fixed
 * seeds and nothing is kept between calls, so an index gives the same drawing calls each time. A
 * ridge is a function of x rather than stored heights, so the code that draws hills and the code
 * that places things on them ask the same object.
 */
#include "versions.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dori/canvas/gfx/path.hpp"
#include "dori/splitmix64.hpp"
#include "paints.hpp"

namespace dori_pictures {

namespace {

constexpr double kW = kVersionWidth;
constexpr double kH = kVersionHeight;

// Selects the branch in both motif functions. EndPillars and Embers also have steps in
// draw_version itself, because those must land between the ridges.
enum class Motif { Sun, EndPillars, LowSun, PaleTrees, Moon, CherryTrees, Aurora, Cacti, Embers };

struct Scene {
  std::string_view version;
  std::uint32_t sky_top, sky_low;
  std::uint32_t far, mid;
  // `top` also seeds the pattern of darker blocks, so changing that colour rearranges them.
  std::uint32_t top, body, speck;  // the front ground: its top blocks, the blocks below, darker ones
  Motif motif;
  // The role depends on the motif: light and clouds for Sun, leaves and trunk for the two tree
  // motifs, glow and pillar body for EndPillars, where `accent` also seeds the pillar heights.
  std::uint32_t accent, accent_2;
};

// A row's position is the index draw_version takes and the source of its ridge seeds, so inserting
// a row changes the hills of the rows after it.
constexpr std::array<Scene, 9> kScenes{{
    {"1.8.9", 0x4F86D9, 0xB4DBF7, 0x86ADCE, 0x4E8F4A, 0x6BBF4A, 0x7A5234, 0x62412A, Motif::Sun, 0xFFF3B0, 0xFFFFFF},
    {"1.9.4", 0x0B0614, 0x2E1A45, 0x3A2752, 0x21172F, 0xE3DDA0, 0xCFC78A, 0xB3AB72, Motif::EndPillars, 0xE56BFF,
     0x1A0F24},
    {"1.21.1", 0x2E3F6E, 0xF29A5A, 0x8A5A6A, 0x3F6F6A, 0x62B8A2, 0xC06A3E, 0x9A4F2C, Motif::LowSun, 0xFFD27A,
     0xFFF1C9},
    {"1.21.4", 0x8F98A3, 0xDCDDD8, 0xB9BDBE, 0x8D958F, 0xA7AE9E, 0x6E675F, 0x585149, Motif::PaleTrees, 0xC9CEC2,
     0x4C4441},
    {"1.21.10", 0x070C24, 0x23356B, 0x2C3D70, 0x1C2A52, 0xEEF3FA, 0x4A5674, 0x3A4560, Motif::Moon, 0xEDEFF7,
     0xC9CEDD},
    {"1.21.11", 0x6F8FE0, 0xF7C6D9, 0xB79BC9, 0x6E9A5B, 0x7CC25B, 0x7A5234, 0x62412A, Motif::CherryTrees, 0xF2A6C9,
     0x5A3A2E},
    {"26.1", 0x03121C, 0x10394A, 0x18404F, 0x0F2C38, 0xDDEFF5, 0x4F7C8C, 0x3C6372, Motif::Aurora, 0x5CF2B0,
     0x5AB8FF},
    {"26.2", 0xE06A3C, 0xFFD08A, 0xC77B52, 0xD99A5E, 0xF2D28E, 0xE0B872, 0xC89C5A, Motif::Cacti, 0x4E8A3A,
     0xFFF0C2},
    {"26.3", 0x1A0406, 0x6B1414, 0x4A0E12, 0x2E0A0C, 0xA3141B, 0x5E1E1E, 0x4A1616, Motif::Embers, 0xFF7A1A,
     0xFFC65A},
}};

// Built at compile time from the table, so names and scenes cannot fall out of step.
constexpr std::array<std::string_view, kScenes.size()> kNames = [] {
  std::array<std::string_view, kScenes.size()> names{};
  for (std::size_t i = 0; i < kScenes.size(); ++i) names[i] = kScenes[i].version;
  return names;
}();

// A number from 0 to 1 that depends only on the two inputs.
double hash01(std::uint32_t seed, std::uint32_t n) {
  // The seed fills the high 32 bits and n the low 32, so two different pairs never feed the mixer
  // the same number.
  const std::uint64_t z = dori::splitmix64_mix((static_cast<std::uint64_t>(seed) << 32 | n) + 0x9E3779B97F4A7C15ull);
  // Keeps the top 53 bits, as many as a double holds exactly; the result can be 0 but stays below
  // 1.
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53);
}

// A ridge of blocks: columns `block` wide whose tops follow three waves,
// snapped to the block grid.
struct Ridge {
  double block;
  double base;       // the mean top
  double amplitude;  // how far tops rise and fall
  std::uint32_t seed;

  double top(double x) const {
    // Each wave gets its own phase of up to about one full turn, so another seed gives another
    // outline.
    const double a = hash01(seed, 1) * 6.3, b = hash01(seed, 2) * 6.3, c = hash01(seed, 3) * 6.3;
    const double wave = 0.55 * std::sin(x / 173 + a) + 0.3 * std::sin(x / 71 + b) + 0.15 * std::sin(x / 29 + c);
    // Snaps to half blocks. With block 44, amplitude 110 and a wave of 0.5, 0.5 * 110 / 44 * 2 =
    // 2.5 rounds to 3, so the top lies 3 * 22 = 66 above the base; y grows downwards, hence the
    // minus.
    return base - std::round(wave * amplitude / block * 2) * block / 2;
  }
  // Sampled at the middle of the column, which gives its whole width one height.
  double column_top(int column) const { return top((column + 0.5) * block); }
  // Rounded up so that a block width that does not divide the canvas still reaches the right edge.
  int columns() const { return static_cast<int>(std::ceil(kW / block)); }
};

// Traces one closed outline from the bottom left, two points per column, instead of a rectangle
// each, so the ridge is filled in a single call.
void draw_ridge(gfx::Canvas& canvas, const Ridge& ridge, gfx::Rgba color) {
  gfx::Path path;
  path.move_to(0, kH);
  for (int i = 0; i < ridge.columns(); ++i) {
    const double t = ridge.column_top(i);
    path.line_to(i * ridge.block, t);
    path.line_to((i + 1) * ridge.block, t);
  }
  path.line_to(ridge.columns() * ridge.block, kH);
  path.close();
  canvas.draw_path(path, fill(color));
}

// The front ground: a top row of blocks, the body below with a few darker
// blocks, and thin seams that read as block edges.
void draw_ground(gfx::Canvas& canvas, const Ridge& ridge, const Scene& s) {
  draw_ridge(canvas, ridge, rgb(s.body));
  const double b = ridge.block;
  const double cell = b / 2;
  for (int i = 0; i < ridge.columns(); ++i) {
    const double t = ridge.column_top(i);
    canvas.draw_rect(gfx::Rect::xywh(i * b, t, b, cell * 0.5), fill(rgb(s.top)));
    // Starts at row 1 to leave the half block under the top strip plain, and stops once a row
    // would begin below the canvas.
    for (int row = 1; t + row * cell < kH; ++row) {
      for (int half = 0; half < 2; ++half) {
        // Gives each half-block cell its own number while rows stay below 64: column 2, row 3,
        // right half is (128 + 3) * 2 + 1 = 263.
        const auto n = static_cast<std::uint32_t>((i * 64 + row) * 2 + half);
        if (hash01(s.top, n) < 0.22) {
          canvas.draw_rect(gfx::Rect::xywh(i * b + half * cell, t + row * cell, cell, cell), fill(rgb(s.speck)));
        }
      }
    }
    canvas.draw_rect(gfx::Rect::xywh(i * b, t, 2, kH - t), fill(rgb(0x000000, 0.10f)));
  }
  // Covers the whole canvas, but the clamped gradient is fully transparent down to 72% of the
  // height, so just the lowest part darkens.
  canvas.draw_rect(gfx::Rect::xywh(0, 0, kW, kH), linear({0, kH * 0.72}, {0, kH}, rgb(0, 0), rgb(0, 0.35f)));
}

// Uses three hash numbers a star. The third sets both size and opacity: the large stars, below
// 0.15, have an opacity under 0.44.
void draw_stars(gfx::Canvas& canvas, std::uint32_t seed, int count, double below) {
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::uint32_t>(i * 3);
    const double x = hash01(seed, n) * kW;
    const double y = hash01(seed, n + 1) * below;
    const double size = hash01(seed, n + 2) < 0.15 ? 4 : 2;
    canvas.draw_rect(gfx::Rect::xywh(std::round(x), std::round(y), size, size),
                     fill(rgb(0xFFFFFF, static_cast<float>(0.35 + 0.6 * hash01(seed, n + 2)))));
  }
}

// A square light with two soft halos.
void draw_square_light(gfx::Canvas& canvas, double cx, double cy, double side, std::uint32_t color) {
  // The wider, fainter halo goes first, so the two add up towards the middle: a side of 110 gives
  // squares of 242 and 165 under the solid one.
  for (const auto& [grow, alpha] : {std::pair{2.2, 0.10f}, std::pair{1.5, 0.18f}}) {
    const double g = side * grow;
    canvas.draw_rect(gfx::Rect::xywh(cx - g / 2, cy - g / 2, g, g), fill(rgb(color, alpha)));
  }
  canvas.draw_rect(gfx::Rect::xywh(cx - side / 2, cy - side / 2, side, side), fill(rgb(color)));
}

// Each cloud is a slab with a shorter one resting exactly on its top edge; as they do not overlap,
// the translucent colour stays even. The width runs from 160 to 320, so the upper slab is at least
// 80 wide.
void draw_clouds(gfx::Canvas& canvas, std::uint32_t seed, std::uint32_t color, float alpha) {
  for (int i = 0; i < 5; ++i) {
    const auto n = static_cast<std::uint32_t>(i * 4);
    const double x = std::round(hash01(seed, n) * kW / 16) * 16 - 60;
    const double y = 60 + std::round(hash01(seed, n + 1) * 180 / 16) * 16;
    const double w = 160 + std::round(hash01(seed, n + 2) * 10) * 16;
    canvas.draw_rect(gfx::Rect::xywh(x, y, w, 32), fill(rgb(color, alpha)));
    canvas.draw_rect(gfx::Rect::xywh(x + 32, y - 24, w - 80, 24), fill(rgb(color, alpha)));
  }
}

// A blocky tree standing on the ground at x.
void draw_tree(gfx::Canvas& canvas, double x, double ground, double size, std::uint32_t trunk, std::uint32_t leaves,
               std::uint32_t light) {
  // All parts are multiples of this unit and the tree is 11 units tall. The leaves reach half a
  // unit below the trunk's top, so they must be drawn after the trunk.
  const double u = 22 * size;
  canvas.draw_rect(gfx::Rect::xywh(x - u / 2, ground - 6 * u, u, 6 * u), fill(rgb(trunk)));
  canvas.draw_rect(gfx::Rect::xywh(x - 3.5 * u, ground - 8.5 * u, 7 * u, 3 * u), fill(rgb(leaves)));
  canvas.draw_rect(gfx::Rect::xywh(x - 2.5 * u, ground - 10 * u, 5 * u, 1.5 * u), fill(rgb(leaves)));
  canvas.draw_rect(gfx::Rect::xywh(x - 1.5 * u, ground - 11 * u, 3 * u, u), fill(rgb(leaves)));
  canvas.draw_rect(gfx::Rect::xywh(x - 2.5 * u, ground - 9.5 * u, u, u), fill(rgb(light)));
  canvas.draw_rect(gfx::Rect::xywh(x + 0.5 * u, ground - 10.5 * u, u, u), fill(rgb(light)));
  canvas.draw_rect(gfx::Rect::xywh(x + 1.5 * u, ground - 7.5 * u, u, u), fill(rgb(light)));
}

void draw_cactus(gfx::Canvas& canvas, double x, double ground, double size, std::uint32_t color) {
  // The stem is 2 units wide and 7 tall; each arm is a horizontal piece joined to an upright one,
  // the right arm a unit lower than the left.
  const double u = 18 * size;
  canvas.draw_rect(gfx::Rect::xywh(x - u, ground - 7 * u, 2 * u, 7 * u), fill(rgb(color)));
  canvas.draw_rect(gfx::Rect::xywh(x - 3 * u, ground - 5 * u, 2 * u, u), fill(rgb(color)));
  canvas.draw_rect(gfx::Rect::xywh(x - 3 * u, ground - 7 * u, u, 2 * u), fill(rgb(color)));
  canvas.draw_rect(gfx::Rect::xywh(x + u, ground - 4 * u, 2 * u, u), fill(rgb(color)));
  canvas.draw_rect(gfx::Rect::xywh(x + 2 * u, ground - 6 * u, u, 2 * u), fill(rgb(color)));
  canvas.draw_rect(gfx::Rect::xywh(x - u, ground - 7 * u, u / 2, 7 * u), fill(rgb(0x000000, 0.12f)));
}

// Wide soft waves of light across the upper sky.
void draw_aurora(gfx::Canvas& canvas, const Scene& s) {
  for (int band = 0; band < 3; ++band) {
    gfx::Path path;
    // Runs 40 past both edges, which keeps the round ends of the widest stroke (radius 35) out of
    // the picture.
    for (int x = -40; x <= kW + 40; x += 16) {
      const double y = 150 + band * 60 + 50 * std::sin(x / 190.0 + band * 1.7) + 18 * std::sin(x / 57.0 + band);
      if (x == -40) {
        path.move_to(x, y);
      } else {
        path.line_to(x, y);
      }
    }
    const std::uint32_t color = band == 1 ? s.accent_2 : s.accent;
    // The same path is stroked from wide and faint to narrow and strong, which builds a glow
    // around a bright core.
    canvas.draw_path(path, stroke(rgb(color, 0.10f), 70));
    canvas.draw_path(path, stroke(rgb(color, 0.22f), 28));
    canvas.draw_path(path, stroke(rgb(color, 0.55f), 6));
  }
}

// Dark pillars over the far ridge, each with a glowing block on top.
void draw_pillars(gfx::Canvas& canvas, const Ridge& under, const Scene& s) {
  const double xs[] = {180, 430, 760, 1010, 1260};
  for (std::size_t i = 0; i < std::size(xs); ++i) {
    const double height = 200 + hash01(s.accent, static_cast<std::uint32_t>(i)) * 220;
    const double ground = under.top(xs[i]);
    // Reaches 40 below the sampled height, so no gap opens where a neighbouring column is half a
    // block (22) lower.
    canvas.draw_rect(gfx::Rect::xywh(xs[i] - 28, ground - height, 56, height + 40), fill(rgb(s.accent_2)));
    draw_square_light(canvas, xs[i], ground - height - 30, 26, s.accent);
  }
}

// Runs before any ridge is drawn, so whatever reaches down to the hills is hidden behind them.
void draw_sky_motif(gfx::Canvas& canvas, const Scene& s) {
  switch (s.motif) {
    case Motif::Sun:
      draw_square_light(canvas, 1080, 150, 110, s.accent);
      draw_clouds(canvas, 7, s.accent_2, 0.85f);
      break;
    case Motif::EndPillars:
      draw_stars(canvas, 11, 140, kH * 0.6);
      break;
    case Motif::LowSun:
      draw_square_light(canvas, 470, kH * 0.5, 150, s.accent);
      for (int i = 0; i < 4; ++i) {
        canvas.draw_rect(gfx::Rect::xywh(0, kH * 0.5 + 16 + i * 22, kW, 6), fill(rgb(s.accent_2, 0.10f)));
      }
      break;
    case Motif::PaleTrees:
      draw_square_light(canvas, 1120, 140, 80, 0xF4F4EE);
      break;
    case Motif::Moon:
      draw_stars(canvas, 5, 160, kH * 0.62);
      draw_square_light(canvas, 1050, 160, 96, s.accent);
      // These marks have fixed coordinates inside the moon's square (1002 to 1098 across, 112 to
      // 208 down) and must move with it.
      canvas.draw_rect(gfx::Rect::xywh(1020, 130, 24, 24), fill(rgb(s.accent_2)));
      canvas.draw_rect(gfx::Rect::xywh(1062, 176, 16, 16), fill(rgb(s.accent_2)));
      break;
    case Motif::CherryTrees:
      draw_square_light(canvas, 260, 140, 90, 0xFFF6E0);
      draw_clouds(canvas, 3, 0xFFFFFF, 0.55f);
      break;
    case Motif::Aurora:
      draw_stars(canvas, 17, 120, kH * 0.55);
      draw_aurora(canvas, s);
      break;
    case Motif::Cacti:
      draw_square_light(canvas, 980, kH * 0.42, 140, s.accent_2);
      break;
    case Motif::Embers:
      break;
  }
}

// What stands on the front ground, drawn over it.
void draw_ground_motif(gfx::Canvas& canvas, const Ridge& front, const Scene& s) {
  switch (s.motif) {
    case Motif::PaleTrees:
      for (const double x : {220.0, 520.0, 1180.0}) {
        draw_tree(canvas, x, front.top(x), 1.2, s.accent_2, s.accent, 0xE4E7DF);
      }
      // Two squares placed evenly about x = 520, on the trunk of the second tree; they depend on
      // that tree's position and size.
      canvas.draw_rect(gfx::Rect::xywh(509, front.top(520) - 118, 8, 8), fill(rgb(0xFF8A3D)));
      canvas.draw_rect(gfx::Rect::xywh(523, front.top(520) - 118, 8, 8), fill(rgb(0xFF8A3D)));
      break;
    case Motif::CherryTrees:
      for (const double x : {180.0, 640.0, 1150.0}) draw_tree(canvas, x, front.top(x), 1.3, s.accent_2, s.accent, 0xFBD3E5);
      break;
    case Motif::Cacti:
      for (const double x : {260.0, 700.0, 1200.0}) draw_cactus(canvas, x, front.top(x), 1.1, s.accent);
      break;
    case Motif::Embers:
      for (int i = 0; i < 90; ++i) {
        const auto n = static_cast<std::uint32_t>(i * 3);
        const double x = hash01(91, n) * kW;
        // Spreads the sparks over the upper 80% of the picture, in front of the hills too, since
        // this runs last. The third number drives size and opacity together, so larger sparks are
        // stronger.
        const double y = hash01(91, n + 1) * kH * 0.8;
        const double size = 3 + std::round(hash01(91, n + 2) * 3);
        canvas.draw_rect(gfx::Rect::xywh(std::round(x), std::round(y), size, size),
                         fill(rgb(i % 3 ? s.accent : s.accent_2, static_cast<float>(0.4 + 0.5 * hash01(91, n + 2)))));
      }
      break;
    default:
      break;
  }
}

}  // namespace

std::span<const std::string_view> picture_versions() { return kNames; }

void draw_version(gfx::Canvas& canvas, std::size_t index) {
  // `at` throws std::out_of_range for a bad index before anything is drawn.
  const Scene& s = kScenes.at(index);
  // Steps of 7 leave room for the three ridge seeds: index 0 uses 1 to 3, index 1 uses 8 to 10.
  const auto seed = static_cast<std::uint32_t>(index * 7 + 1);
  canvas.draw_rect(gfx::Rect::xywh(0, 0, kW, kH), linear({0, 0}, {0, kH * 0.72}, rgb(s.sky_top), rgb(s.sky_low)));
  draw_sky_motif(canvas, s);
  // From far to front the blocks grow, the base sinks and the amplitude shrinks, which suggests
  // distance.
  const Ridge far{44, kH * 0.56, 110, seed};
  const Ridge mid{64, kH * 0.68, 80, seed + 1};
  const Ridge front{88, kH * 0.82, 48, seed + 2};
  draw_ridge(canvas, far, rgb(s.far));
  // Must come after the far ridge and before the haze, so that the haze veils the pillars like the
  // hills they stand on.
  if (s.motif == Motif::EndPillars) draw_pillars(canvas, far, s);
  // Haze between the ridges gives the scene its depth.
  canvas.draw_rect(gfx::Rect::xywh(0, kH * 0.4, kW, kH * 0.6),
                   linear({0, kH * 0.4}, {0, kH * 0.75}, rgb(s.sky_low, 0), rgb(s.sky_low, 0.35f)));
  draw_ridge(canvas, mid, rgb(s.mid));
  if (s.motif == Motif::Embers) {
    // Every fifth column gets a glowing strip half a block wide; it runs past the bottom edge, and
    // the front ground then covers its lower part.
    for (int i = 0; i < mid.columns(); i += 5) {
      canvas.draw_rect(gfx::Rect::xywh(i * mid.block, mid.column_top(i), mid.block / 2, kH), fill(rgb(s.accent, 0.85f)));
    }
  }
  draw_ground(canvas, front, s);
  draw_ground_motif(canvas, front, s);
}

}  // namespace dori_pictures
