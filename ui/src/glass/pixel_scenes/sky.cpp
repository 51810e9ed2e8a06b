/*
 * Paints an open sky over four mountain ridges, with a disc, clouds, trees and, by kind, an aurora
 * or drifting particles. The bands go straight into the base; everything else is recorded on the
 * canvas and coloured by the style list set at the end of draw_sky. Each ridge is first computed
 * as a profile of heights, which the columns, highlights and trees then share. Each random feature
 * seeds its own generator, so changing the draws of one leaves the others as they were.
 */
#include "glass/pixel_scenes/sky.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "dori/ui/effects/java.hpp"
#include "glass/pixel_scenes/noise.hpp"

namespace dori_ui::glass::pixel_scenes {

namespace {

using effects::java::to_int;

// Painting order from back to front, matched by index with the array from sky_style_colors. "mist"
// stands between the second and third ridge and so veils only what lies behind the third; "bloomA"
// stands before "r4", so the nearest ridge covers the blossoms of the one behind.
constexpr std::array<StyleSpec, 28> kSkyStyles{{
    {"dither", 0.5, 0},     {"starDim", 0.45, 0},   {"starA", 1, 1},       {"starB", 1, 2},
    {"auroraTop", 0.18, 0}, {"auroraA", 0.16, 0},   {"auroraB", 0.32, 0},  {"auroraC", 0.5, 0},
    {"sunGlow", 0.28, 0},   {"sun", 1, 0},          {"sunCore", 1, 0},     {"crater", 1, 0},
    {"cloud", 0.32, 0},     {"cloudLight", 0.28, 0}, {"r1", 1, 0},         {"r1hi", 1, 0},
    {"r2", 1, 0},           {"r2hi", 1, 0},         {"mist", 0.16, 0},     {"r3", 1, 0},
    {"bloomALow", 1, 0},    {"bloomA", 1, 0},       {"r4", 1, 0},          {"bloomBLow", 1, 0},
    {"bloomB", 1, 0},       {"snowTree", 0.9, 0},   {"driftA", 0.85, 4},   {"driftB", 0.6, 4},
}};

std::array<std::uint32_t, 28> sky_style_colors(const SkyPalette& p) {
  // The second colour has no weight, so this only darkens: a channel of 255 becomes
  // round_half_up(209.1) = 209.
  const std::uint32_t crater = mix_colors(p.sun, 0.82, 0, 0);
  // An accent_c of 0 counts as not given, and the low blossoms then take the plain accent instead
  // of a mix with black.
  const std::uint32_t bloom_a_low = p.accent_c == 0 ? p.accent_a : mix_colors(p.accent_c, 0.45, p.accent_a, 0.55);
  const std::uint32_t bloom_b_low = mix_colors(p.accent_c, 0.25, p.accent_a, 0.75);
  return {p.dither, p.star,     p.star,       p.star,     p.accent_c,  p.accent_a, p.accent_a,
          p.accent_b, p.sun_glow, p.sun,      p.sun_core, crater,      p.cloud,    p.cloud_light,
          p.r1,     p.r1hi,     p.r2,         p.r2hi,     p.mist,      p.r3,       bloom_a_low,
          p.accent_a, p.r4,     bloom_b_low,  p.accent_b, p.accent_a,  p.accent_a, p.accent_b};
}

void sky_bands(SceneCanvas& canvas, const SkyPalette& p) {
  for (std::int32_t row = 0; row < canvas.rows(); ++row) {
    // The band is chosen by the row's place in the whole picture, so a sampled canvas shows the
    // same bands; 799 is the last full-size row and maps to 1.
    const std::int32_t y = row * canvas.step();
    const std::uint32_t color = 0xFF000000u | (p.bands[std::size_t(sky_band(y / 799.0))] & 0xFFFFFFu);
    std::fill_n(canvas.base.begin() + std::ptrdiff_t(row) * canvas.columns(), canvas.columns(), color);
  }
}

void stars(SceneCanvas& canvas, const SkyPalette& p) {
  SceneRandom random(7);
  const int count = p.night ? 150 : 70;
  const double height = p.night ? 380 : 300;
  for (int i = 0; i < count; ++i) {
    const double r1 = random.next();
    const double r2 = random.next();
    const double r3 = random.next();
    std::string_view style = "starDim";
    // A bright star takes a fourth draw, a dim one only three. Day and night use the same
    // sequence, so the first 70 stars agree in column and style and differ only in height.
    if (r3 < 0.35) style = random.next() < 0.5 ? "starA" : "starB";
    canvas.particle(style, 8 * round_half_up(160 * r1), 8 * round_half_up(r2 * height / 8));
  }
}

// Lays a checkerboard of 4-pixel dots over rows 456 to 471, across the edge at row 464 where the
// last sky band begins (464 / 799 is just above 0.58).
void horizon_dither(SceneCanvas& canvas) {
  for (std::int32_t x = 0; x <= 1272; x += 8) {
    canvas.particle("dither", x, 456);
    canvas.particle("dither", x, 464);
    canvas.particle("dither", x + 4, 460);
    canvas.particle("dither", x + 4, 468);
  }
}

// Builds a circle from 8-pixel rows, measuring each at its middle, dy + 4. For radius 40 the top
// row has reach 1600 - 1296 = 304, whose root 17.4 gives h = 2 and a row 32 pixels wide. The clamp
// keeps the root defined when a row's middle falls outside the circle.
void disc(SceneCanvas& canvas, std::string_view style, std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  for (std::int32_t dy = -radius; dy < radius; dy += 8) {
    const double reach = radius * radius - (dy + 4) * (dy + 4);
    const std::int32_t h = round_half_up(std::sqrt(std::max(0.0, reach)) / 8);
    if (h > 0) canvas.add_rect(style, cx - 8 * h, cy + dy, 16 * h, 8);
  }
}

void craters(SceneCanvas& canvas, std::int32_t sun_x, std::int32_t sun_y) {
  SceneRandom random(99);
  const NoiseTable table(random);
  for (std::int32_t dy = -40; dy <= 36; dy += 4) {
    for (std::int32_t dx = -40; dx <= 36; dx += 4) {
      const std::int32_t x = sun_x + dx;
      const std::int32_t y = sun_y + dy;
      const double l = std::hypot(dx + 2, dy + 2);
      // Two kinds of dots: noisy blotches within 30 pixels of the centre, and a shaded crescent on
      // the lower right between 34 and 40, along the rim of the night core. The 2 added to dx and
      // dy measures from the middle of a dot.
      if ((l < 30 && noise(table, x / 7.0, y / 7.0) > 0.8) || (l >= 34 && l < 40 && dx + dy > 10)) {
        canvas.particle("crater", x, y);
      }
    }
  }
}

void clouds(SceneCanvas& canvas) {
  // Each cloud is three rows listed from the bottom up; a row lies 8 pixels higher, starts 16
  // further in and is 40 shorter than the one before.
  constexpr std::array<std::array<std::int32_t, 3>, 12> kClouds{{{120, 250, 240},
                                                                 {136, 242, 200},
                                                                 {152, 234, 160},
                                                                 {820, 200, 300},
                                                                 {836, 192, 260},
                                                                 {852, 184, 220},
                                                                 {1040, 300, 200},
                                                                 {1056, 292, 160},
                                                                 {1072, 284, 120},
                                                                 {360, 330, 180},
                                                                 {376, 322, 140},
                                                                 {392, 314, 100}}};
  constexpr std::array<std::array<std::int32_t, 3>, 3> kLight{{{140, 242, 120}, {840, 192, 160}, {380, 322, 90}}};
  for (const auto& [x, y, w] : kClouds) canvas.add_rect("cloud", x, y, w, 8);
  for (const auto& [x, y, w] : kLight) canvas.add_rect("cloudLight", x, y, w, 8);
}

// Hangs a curtain in each 8-pixel column, between a wavy lower edge and a noisy thickness. The top
// can be negative, which the canvas accepts, and cells start at the column's own top, so
// neighbouring columns need not line up.
void aurora(SceneCanvas& canvas) {
  SceneRandom random(31);
  const NoiseTable table(random);
  for (std::int32_t x = 0; x <= 1272; x += 8) {
    const double bottom = 150 + 120 * fbm(table, x / 260.0, 2) + 40 * std::sin(x / 140.0);
    const double thickness = 70 + 140 * noise(table, x / 90.0, 6);
    const double top = bottom - thickness;
    const double span = thickness + 40;
    for (std::int32_t y = to_int(top); y < bottom + 40; y += 8) {
      const double v = (y - top) / span;
      // The sine fades the curtain at both ends and peaks halfway down; the dither roughens the
      // borders between the strengths.
      const double value = 0.3 * dither(x, y) + (noise(table, x / 40.0, y / 60.0) + 0.4) * std::sin(std::numbers::pi * v);
      // Strongest first, since each test relies on the ones before having failed. The faintest
      // style is kept to the upper 40 percent, so the lower edge ends without it.
      const char* style = value > 0.95               ? "auroraC"
                          : value > 0.7              ? "auroraB"
                          : value > 0.45             ? "auroraA"
                          : value > 0.3 && v < 0.4   ? "auroraTop"
                                                     : nullptr;
      if (style != nullptr) canvas.cell(style, x, y);
    }
  }
}

// Each column runs down to the bottom of the picture; the ridges painted later cover the lower
// parts of the earlier ones.
void ridge_columns(SceneCanvas& canvas, std::string_view style, const RidgeProfile& ridge) {
  for (std::size_t j = 0; j < ridge.size(); ++j) {
    canvas.add_rect(style, 8 * std::int32_t(j), ridge[j], 8, kSceneHeight - ridge[j]);
  }
}

void drift(SceneCanvas& canvas, std::uint64_t seed, bool petals) {
  SceneRandom random(seed);
  for (int j = 0; j < 140; ++j) {
    const double r1 = random.next();
    const double r2 = random.next();
    const std::int32_t x = 4 * to_int(320 * r1);
    const std::int32_t y = 4 * to_int(200 * r2);
    canvas.particle(j % 4 == 0 ? "driftB" : "driftA", x, y);
    // The second dot widens every third petal to 8 pixels and takes no draw, so it leaves the
    // positions of the others alone.
    if (petals && j % 3 == 0) canvas.particle("driftA", x + 4, y);
  }
}

// One of the circles of a blossom canopy, in units of its radius w.
struct Lobe {
  double x;
  double y;
  double r;
};

// Draws a trunk in the ridge's own style and a crown of five overlapping circles. A height of 56
// gives a trunk of 24 (25.2 rounded to cells), a crown radius w of 32 and a crown centre 40 pixels
// above the ground.
void blossom_tree(SceneCanvas& canvas, std::string_view style, std::string_view blossom, std::int32_t x0,
                  std::int32_t ground, std::int32_t height) {
  constexpr std::array<Lobe, 5> kLobes{{{0, 0, 1}, {0.7, 0.25, 0.68}, {-0.7, 0.25, 0.68}, {0.15, -0.65, 0.62},
                                        {-0.35, -0.45, 0.5}}};
  const std::int32_t trunk = 8 * round_half_up(std::max(0.45 * height, 16.0) / 8);
  canvas.add_rect(style, x0, ground - trunk, 8, trunk);
  const std::int32_t w = 8 * round_half_up((0.4 * height + 10) / 8);
  const std::int32_t centre_y = ground - trunk - w / 2;
  // The low style is found by name, so a blossom style needs a partner with this suffix in
  // kSkyStyles. The string stays a local because the views passed below point into it.
  const std::string low = std::string(blossom) + "Low";
  for (std::int32_t dy = -2 * w; dy <= w; dy += 8) {
    for (std::int32_t dx = -2 * w; dx <= 2 * w; dx += 8) {
      bool inside = false;
      bool lit = false;
      for (const Lobe& lobe : kLobes) {
        const double ox = dx - lobe.x * w;
        const double oy = dy - lobe.y * w;
        const double r = lobe.r * w;
        if (ox * ox + oy * oy >= r * r) continue;
        inside = true;
        // One circle is enough to light a cell: it counts as lit when it lies in the upper part of
        // any circle that holds it, away from that circle's right side.
        if (ox < 0.5 * r && oy < -0.15 * r) lit = true;
      }
      if (inside) canvas.cell(lit ? blossom : std::string_view(low), x0 + dx, centre_y + dy);
    }
  }
}

// Stacks rows from the ground up, each 2t + 1 cells wide. A height of 56 gives 7 rows: t is 3 at
// the bottom (0.55 * 7 = 3.85) and 0 at the tip. Snow repeats the top two rows in a style painted
// later.
void pine(SceneCanvas& canvas, std::string_view style, std::optional<std::string_view> snow, std::int32_t x0,
          std::int32_t ground, std::int32_t height) {
  const std::int32_t rows = height / 8;
  for (std::int32_t b = 0; b < rows; ++b) {
    const std::int32_t t = std::max(0, to_int(std::floor(0.55 * (rows - b))));
    const std::int32_t y = ground - 8 - 8 * b;
    canvas.add_rect(style, x0 - 8 * t, y, 16 * t + 8, 8);
    if (snow && b >= rows - 2) canvas.add_rect(*snow, x0 - 8 * t, y, 16 * t + 8, 8);
  }
}

}  // namespace

// The values are positional, so a field moved in the struct would silently shift the colours. The
// inner braces hold the 11 band colours from the top of the sky downward.
const SkyPalette kSnowPalette{
    {0x050608, 0x08090C, 0x0B0D11, 0x0F1116, 0x13161C, 0x181B22, 0x1D2129, 0x232731, 0x2A2E39, 0x313641, 0x383D49},
    0x383D49, 0xFFFFFF, 0xD8DCE8, 0xEEF0F6, 0xFFFFFF, 0x5A6070, 0x8A90A0, 0x4A505E, 0xE8ECF4, 0x2E333E, 0xD0D6E2,
    0xC8CCD8, 0x1A1E26, 0x0C0E12, 300, 190, 0xFFFFFF, 0xDFE4EE, 0, SkyKind::Snow, true,
};

const SkyPalette kAuroraPalette{
    {0x020A0C, 0x031012, 0x04161A, 0x061E22, 0x08282A, 0x0A3230, 0x0C3A34, 0x0E4238, 0x0F4A3C, 0x10523E, 0x115A40},
    0x115A40, 0xD8FFF0, 0x6AFFC0, 0xC8FFE8, 0xF4FFFA, 0x2A8A6A, 0x5AD0A0, 0x0C3A30, 0x16584A, 0x082A24, 0x0E3E34,
    0x4AD0A0, 0x051A18, 0x020C0C, 1100, 96, 0x3CFFA0, 0x8AFFD4, 0xA06CFF, SkyKind::Aurora, true,
};

const SkyPalette kSakuraPalette{
    {0x1A0716, 0x26091F, 0x340C2A, 0x461236, 0x5C1A44, 0x772452, 0x93305E, 0xB0406A, 0xCA5676, 0xE0708A, 0xF08CA0},
    0xF08CA0, 0xFFE0EE, 0xFFB0C8, 0xFFC8D8, 0xFFF0F4, 0xFF9AB8, 0xFFD0E0, 0x7A2A52, 0x9A3A66, 0x52183C, 0x6A2450,
    0xF0A0C0, 0x320C26, 0x1C0616, 720, 430, 0xFF8AB8, 0xFFC4DC, 0x4A1832, SkyKind::Blossom, false,
};

const SkyPalette kSunsetPalette{
    {0x10030A, 0x18050F, 0x220713, 0x2E0A18, 0x3D0E1D, 0x521320, 0x6B1A23, 0x882426, 0xA5322A, 0xC2442E, 0xD95A34},
    0xD95A34, 0xFFD9C9, 0xFF9A5C, 0xFFB36B, 0xFFE0A3, 0xFF8F6B, 0xFFC39C, 0x6E1F2C, 0x8A2A33, 0x4A1424, 0x5F1B2B,
    0xE07A5A, 0x2C0B19, 0x170510, 640, 420, 0, 0, 0, SkyKind::Plain, false,
};

// Returns the band from 0 to 10 for a position t; a position exactly on an end belongs to the band
// above it. Row 320 gives t = 0.4005, which lies past 0.36 but not 0.41, so band 5. Everything
// beyond 0.58 is the last band.
int sky_band(double t) {
  constexpr std::array<double, 12> kEnds{0, 0.08, 0.16, 0.23, 0.3, 0.36, 0.41, 0.46, 0.5, 0.54, 0.58, 1};
  for (int i = 0; i < 10; ++i) {
    if (kEnds[std::size_t(i) + 1] >= t) return i;
  }
  return 10;
}

// Sums a broad wave and one 3.2 times finer with 0.28 of its weight, then snaps to cells. Base 470
// with amplitude 150 ranges from 278 to 470, snapped to 280 to 472. The first table must be drawn
// before the second, as both share the generator.
RidgeProfile ridge_profile(std::uint64_t seed, double base, double amplitude, double scale) {
  SceneRandom random(seed);
  std::array<double, 80> t1{};
  std::array<double, 260> t2{};
  for (double& v : t1) v = random.next();
  for (double& v : t2) v = random.next();
  // The table's value at a fractional position, eased between neighbours.
  const auto smooth_at = [](const auto& table, double at) {
    const double whole = std::floor(at);
    // Stopping at the second-last entry keeps a + 1 inside the table.
    const auto a = std::clamp<std::size_t>(std::size_t(std::max(0, to_int(whole))), 0, table.size() - 2);
    return lerp(table[a], table[a + 1], smoothstep(at - whole));
  };
  RidgeProfile ridge{};
  for (std::size_t j = 0; j < ridge.size(); ++j) {
    const auto at = static_cast<double>(j);
    const double u1 = smooth_at(t1, at / scale);
    const double u2 = smooth_at(t2, at / (scale / 3.2));
    ridge[j] = 8 * round_half_up((base - amplitude * u1 - 0.28 * amplitude * u2) / 8);
  }
  return ridge;
}

void ridge_highlight(SceneCanvas& canvas, std::string_view style, const RidgeProfile& ridge, std::uint32_t sun_x,
                     std::optional<std::int32_t> snow_line) {
  const std::size_t last = ridge.size() - 1;
  for (std::size_t j = 0; j <= last; ++j) {
    const auto x = 8 * std::int32_t(j);
    const std::int32_t r = ridge[j];
    if (snow_line) {
      if (r >= *snow_line) continue;
      // Snow caps vary between 24, 32 and 40 pixels without a random draw, and the minimum stops
      // them at the snow line. Column 5 at height 400 gives 85 % 3 = 1, a cap of 32, cut to 20 by
      // a line at 420.
      const std::int32_t cap = ((7 * std::int32_t(j) + r / 8) % 3) * 8 + 24;
      canvas.add_rect(style, x, r, 8, std::min(*snow_line - r, cap));
      continue;
    }
    // Widening both sides compares the signed x and the unsigned sun_x by value. The index is
    // clamped at both ends of the profile.
    const bool lit = std::int64_t{x} < std::int64_t{sun_x} ? r >= ridge[std::min(j + 1, last)]
                                                            : r >= ridge[j == 0 ? 0 : j - 1];
    if (lit) canvas.cell(style, x, r);
  }
}

// Stands each tree on the ridge height of its column. Every tree takes two draws whatever its
// kind, and its height is rounded to whole cells. A blossom style takes precedence: snow then has
// no effect.
void plant_trees(SceneCanvas& canvas, std::string_view style, const RidgeProfile& ridge, std::uint64_t seed,
                 int count, std::int32_t min_height, std::int32_t max_height, std::optional<std::string_view> blossom,
                 std::optional<std::string_view> snow) {
  SceneRandom random(seed);
  for (int i = 0; i < count; ++i) {
    const double r1 = random.next();
    const double r2 = random.next();
    const auto column = std::size_t(std::clamp(to_int(r1 * 159), 0, std::int32_t(ridge.size()) - 1));
    const std::int32_t height = 8 * round_half_up((min_height + r2 * (max_height - min_height)) / 8);
    const std::int32_t x0 = 8 * std::int32_t(column);
    if (blossom) {
      blossom_tree(canvas, style, *blossom, x0, ridge[column], height);
    } else {
      pine(canvas, style, snow, x0, ridge[column], height);
    }
  }
}

void draw_sky(SceneCanvas& canvas, const SkyPalette& p) {
  const bool blossom = p.kind == SkyKind::Blossom;
  const bool snow = p.kind == SkyKind::Snow;
  const auto sun_x = std::int32_t(p.sun_x);
  const auto sun_y = std::int32_t(p.sun_y);
  sky_bands(canvas, p);
  stars(canvas, p);
  if (!p.night) horizon_dither(canvas);
  disc(canvas, "sunGlow", sun_x, sun_y, p.night ? 84 : 136);
  disc(canvas, "sun", sun_x, sun_y, p.night ? 56 : 96);
  disc(canvas, "sunCore", sun_x, sun_y, p.night ? 40 : 64);
  if (p.night) craters(canvas, sun_x, sun_y);
  clouds(canvas);
  if (p.kind == SkyKind::Aurora) aurora(canvas);
  const RidgeProfile r1 = ridge_profile(11, 470, 150, 9);
  const RidgeProfile r2 = ridge_profile(23, 545, 120, 7);
  const RidgeProfile r3 = ridge_profile(37, 625, 90, 6);
  const RidgeProfile r4 = ridge_profile(51, 708, 56, 4);
  ridge_columns(canvas, "r1", r1);
  // Only the snow scene passes a snow line, which switches the highlight from single lit cells to
  // caps; the nearer ridge below gets a lower line, 468.
  ridge_highlight(canvas, "r1hi", r1, p.sun_x, snow ? std::optional<std::int32_t>(420) : std::nullopt);
  ridge_columns(canvas, "r2", r2);
  ridge_highlight(canvas, "r2hi", r2, p.sun_x, snow ? std::optional<std::int32_t>(468) : std::nullopt);
  ridge_columns(canvas, "r3", r3);
  ridge_columns(canvas, "r4", r4);
  for (const std::int32_t y : {520, 536, 552, 568, 584}) canvas.add_rect("mist", 0, y, kSceneWidth, 8);
  const auto snow_style = snow ? std::optional<std::string_view>("snowTree") : std::nullopt;
  // The trees use the style of their ridge, so pines and trunks on the third ridge are covered by
  // the fourth wherever it rises in front of them.
  plant_trees(canvas, "r3", r3, 61, blossom ? 16 : 26, 24, 56,
              blossom ? std::optional<std::string_view>("bloomA") : std::nullopt, snow_style);
  plant_trees(canvas, "r4", r4, 83, blossom ? 9 : 18, 40, 88,
              blossom ? std::optional<std::string_view>("bloomB") : std::nullopt, snow_style);
  if (blossom) drift(canvas, 515, true);
  if (snow) drift(canvas, 616, false);
  canvas.set_styles(kSkyStyles, sky_style_colors(p));
}

ScenePixels paint_sky(const SkyPalette& palette, std::int32_t step) {
  SceneCanvas canvas(step);
  draw_sky(canvas, palette);
  return std::move(canvas).compose();
}

}  // namespace dori_ui::glass::pixel_scenes
