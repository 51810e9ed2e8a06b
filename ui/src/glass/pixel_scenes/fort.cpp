/*
 * Paints a cavern picture by recording rectangles under style names and leaving the pixels to the
 * canvas. draw_fort seeds one generator, spends its first 4096 draws on the noise table and then
 * passes both through the shape functions, so a draw added, dropped or moved changes the random
 * shapes after it. The heights returned by ground_slope and ceiling place the fungi and the glow
 * clusters, which must therefore come later. The styles are set last, and their order, not the
 * order of recording, decides what covers what.
 */
#include "glass/pixel_scenes/fort.hpp"

#include <cmath>

#include "dori/ui/effects/java.hpp"
#include "glass/pixel_scenes/noise.hpp"

namespace dori_ui::glass::pixel_scenes {

namespace {

using effects::java::to_int;

// Painting order from back to front, matched by index with the 34 colours of a palette; moving a
// row means moving its colour in both palettes. The lava styles stand after the ground styles, so
// the lake covers the foot of the slope.
constexpr std::array<StyleSpec, 34> kFortStyles{{
    {"far1", 1, 0},     {"far2", 1, 0},     {"far2hi", 1, 0},   {"haze1", 0.12, 0},   {"haze2", 0.22, 0},
    {"fort", 1, 0},     {"fortLit", 1, 0},  {"win", 1, 2},      {"rack1", 1, 0},      {"rack2", 1, 0},
    {"nyl1", 1, 0},     {"nyl2", 1, 0},     {"stem", 1, 0},     {"stemHi", 1, 0},     {"cap", 1, 0},
    {"capHi", 1, 0},    {"shroom", 1, 0},   {"vine", 0.9, 0},   {"ceil", 1, 0},       {"ceilHi", 1, 0},
    {"gsHalo", 0.1, 0}, {"gsHalo2", 0.18, 0}, {"gs0", 1, 0},    {"gs1", 1, 0},        {"gs2", 1, 0},
    {"lavaEdge", 1, 0}, {"crust", 1, 0},    {"lava1", 1, 0},    {"lava2", 1, 0},      {"lava3", 1, 0},
    {"spark", 1, 1},    {"ember", 0.9, 1},  {"ember2", 0.9, 2}, {"ash", 0.35, 0},
}};

constexpr int kColumns = 160;
using Line = std::array<std::int32_t, kColumns>;

void far_ridges(SceneCanvas& canvas, const NoiseTable& table) {
  for (std::int32_t j = 0; j < kColumns; ++j) {
    const std::int32_t x = 8 * j;
    // y grows downward, so more noise lifts the ridge: the top lies between 150 and 400, which
    // snaps to 152 to 400.
    const std::int32_t a = snap8(400 - 210 * fbm(table, x / 160.0, 3) - 40 * noise(table, x / 26.0, 7));
    const std::int32_t b = snap8(500 - 170 * fbm(table, x / 120.0 + 9, 5) - 30 * noise(table, x / 20.0, 2));
    for (std::int32_t y = a; y <= 656; y += 8) canvas.cell("far1", x, y);
    if (b > 663) continue;
    canvas.cell("far2hi", x, b);
    for (std::int32_t y = b + 8; y <= 656; y += 8) canvas.cell("far2", x, y);
  }
}

void haze(SceneCanvas& canvas) {
  for (std::int32_t y = 480; y <= 656; y += 8) {
    for (std::int32_t x = 0; x <= 1272; x += 8) {
      // The dither moves v by less than 0.06 either way, which breaks the edges at 0.3 and 0.68
      // into a checkered transition instead of straight rows.
      const double v = (y - 480) / 184.0 + 0.12 * dither(x, y);
      if (v > 0.3) canvas.cell(v > 0.68 ? "haze2" : "haze1", x, y);
    }
  }
}

void fortress(SceneCanvas& canvas) {
  for (std::int32_t x = 560; x <= 1272; x += 8) {
    for (std::int32_t y = 448; y <= 472; y += 8) canvas.cell("fort", x, y);
    canvas.cell("fortLit", x, 472);
  }
  canvas.cell("fort", 560, 440);
  for (std::int32_t k = 0; k <= 28; ++k) canvas.cell("fort", 584 + 24 * k, 440);
  for (const std::int32_t m : {616, 752, 888, 1024, 1160}) {
    for (std::int32_t y = 480; y <= 656; y += 8) {
      for (std::int32_t x = m; x <= m + 32; x += 8) canvas.cell("fort", x, y);
      canvas.cell("fortLit", m, y);
    }
    for (const std::int32_t x : {m - 16, m - 8, m + 40, m + 48}) canvas.cell("fort", x, 480);
  }
  for (std::int32_t y = 296; y <= 440; y += 8) {
    for (std::int32_t x = 1040; x <= 1128; x += 8) canvas.cell("fort", x, y);
    canvas.cell("fortLit", 1040, y);
  }
  for (const std::int32_t x : {1040, 1064, 1088, 1112}) {
    for (const std::int32_t y : {280, 288}) {
      canvas.cell("fort", x, y);
      canvas.cell("fort", x + 8, y);
    }
  }
  // The tower spans x 1040 to 1136, so the window at 1084 leaves the 8-pixel grid to sit centred
  // on 1088.
  constexpr std::array<std::array<std::int32_t, 2>, 6> kWindows{
      {{1064, 336}, {1064, 344}, {1104, 336}, {1104, 344}, {1084, 392}, {1084, 400}}};
  for (const auto& [x, y] : kWindows) canvas.cell("win", x, y);
}

Line ground_slope(SceneCanvas& canvas, const NoiseTable& table) {
  Line ground{};
  for (std::int32_t j = 0; j < kColumns; ++j) {
    const std::int32_t x = 8 * j;
    // The slope fills columns 0 to 52. 904 lies below the 800-pixel surface and marks a column
    // without ground, which the next check skips; a fungus needs an x0 on the slope.
    ground[j] = x <= 419 ? snap8(360 + 280 * std::pow(x / 420.0, 2.4) + 24 * noise(table, x / 18.0, 11)) : 904;
    if (ground[j] >= 664) continue;
    canvas.cell("nyl2", x, ground[j]);
    canvas.cell("nyl1", x, ground[j] + 8);
    for (std::int32_t y = ground[j] + 16; y <= 672; y += 8) {
      canvas.cell(0.15 * dither(x, y) + fbm(table, x / 28.0, y / 28.0) > 0.56 ? "rack2" : "rack1", x, y);
    }
  }
  return ground;
}

struct Fungus {
  std::int32_t x0;
  std::int32_t height;
  std::int32_t radius;
};

// Builds a two-cell stem up from the ground, a noisy elliptical cap around its top and four
// hanging vines. It takes eight draws whatever the size of the fungus, two for each vine.
void fungus(SceneCanvas& canvas, const NoiseTable& table, SceneRandom& random, const Line& ground, const Fungus& f) {
  const std::int32_t g = ground[f.x0 / 8];
  const std::int32_t top = g - f.height;
  for (std::int32_t y = top; y < g; y += 8) {
    canvas.cell("stem", f.x0, y);
    canvas.cell("stem", f.x0 + 8, y);
    canvas.cell("stemHi", f.x0, y);
  }
  const double r = f.radius;
  for (std::int32_t o = -48; o <= 8; o += 8) {
    const std::int32_t y = top - 8 + o;
    for (std::int32_t dx = -f.radius; dx <= f.radius + 8; dx += 8) {
      const std::int32_t x = f.x0 + dx;
      const double across = dx / r;
      const double down = (o + 16) / 40.0;
      // The ellipse is centred 24 pixels above the stem's top (o = -16) and is 40 high in each
      // half. Noise raises the limit from 1 to at most 1.35, so the rim bulges outward but never
      // cuts into the plain ellipse.
      if (1 + 0.35 * noise(table, x / 12.0, y / 12.0) < across * across + down * down) continue;
      const char* style = noise(table, x / 9.0 + 3, y / 9.0) > 0.78 ? "shroom" : o < -24 ? "capHi" : "cap";
      canvas.cell(style, x, y);
    }
  }
  for (int vine = 0; vine < 4; ++vine) {
    const double r1 = random.next();
    const double r2 = random.next();
    // The division is between integers: a radius of 56 gives 14 possible columns, the first one
    // cell in from the left edge.
    const std::int32_t x = f.x0 - f.radius + 8 + 8 * to_int(r1 * ((2 * f.radius) / 8));
    const std::int32_t n = 3 + to_int(6 * r2);
    for (std::int32_t i = 1; i <= n; ++i) canvas.cell("vine", x, top + 8 * i);
  }
}

// Returns the snapped lower edge of each column before stalactites are added, so a glow cluster
// hangs from the rock itself and not from a stalactite's tip.
Line ceiling(SceneCanvas& canvas, const NoiseTable& table, SceneRandom& random) {
  Line line{};
  for (std::int32_t j = 0; j < kColumns; ++j) {
    const std::int32_t x = 8 * j;
    const std::int32_t c = snap8(36 + 110 * fbm(table, x / 140.0, 1) + 26 * noise(table, x / 14.0, 4));
    line[j] = c;
    for (std::int32_t y = 0; y <= c - 16; y += 8) canvas.cell("ceil", x, y);
    canvas.cell("ceilHi", x, c - 8);
    // A column takes one draw, and a second only if it grows a stalactite; changing 0.12 therefore
    // also shifts the draws of the lava, embers and ash.
    if (random.next() >= 0.12) continue;
    const std::int32_t cells = to_int(7 * random.next()) + 2;
    for (std::int32_t i = 0; i < cells; ++i) canvas.cell(i + 1 == cells ? "ceilHi" : "ceil", x, c + 8 * i);
  }
  return line;
}

void glow_cluster(SceneCanvas& canvas, const NoiseTable& table, std::int32_t cx, std::int32_t cy, std::int32_t r) {
  for (std::int32_t dy = -2 * r; dy <= 2 * r; dy += 8) {
    for (std::int32_t dx = -2 * r; dx <= 2 * r; dx += 8) {
      const std::int32_t x = cx + dx;
      const std::int32_t y = cy + dy;
      // The factor 1.3 makes the core narrower than it is high. Below the centre, w eats up to
      // half of the radius away, giving a ragged underside and a smooth top.
      const double e = std::hypot(1.3 * dx, dy) / r;
      const double w = dy < 0 ? 0.0 : 0.5 * noise(table, x / 6.0, y / 6.0);
      if (1 - w > e) {
        const char* style = noise(table, x / 5.0 + 4, y / 5.0) > 0.55 ? "gs2" : e > 0.7 ? "gs0" : "gs1";
        canvas.cell(style, x, y);
        continue;
      }
      const double e0 = std::hypot(dx, dy) / r;
      // Only cells outside the core get a halo. Its limit varies with the dither between about
      // 1.92 and 2.48 radii, so the outer edge dissolves.
      if (2.2 + 0.6 * dither(x, y) > e0) canvas.cell(e0 < 1.6 ? "gsHalo2" : "gsHalo", x, y);
    }
  }
}

void lava(SceneCanvas& canvas, const NoiseTable& table, SceneRandom& random) {
  for (std::int32_t y = 656; y <= 792; y += 8) {
    for (std::int32_t x = 0; x <= 1272; x += 8) {
      const double v = 0.12 * dither(x, y) + 0.25 * (0.5 * std::sin(y / 9.0 + x / 46.0) + 0.5) +
                       0.75 * fbm(table, x / 70.0, y / 24.0);
      // The tests run in order: the top row is an edge whatever v is, and the brighter thresholds
      // must come before the darker ones.
      const char* style = y < 664 ? "lavaEdge" : v > 0.74 ? "lava3" : v > 0.58 ? "lava2" : v < 0.36 ? "crust" : "lava1";
      canvas.cell(style, x, y);
      // The draw happens only where v exceeds 0.8, so a change to the formula of v also moves the
      // embers and ash. The offset of 2 centres the 4-pixel spark in its cell.
      if (v > 0.8 && random.next() < 0.25) canvas.particle("spark", x + 2, y + 2);
    }
  }
}

}  // namespace

const FortPalette kNetherPalette{
    {{{0, 0x7A1E0E}, {0.4, 0x3A0A0C}, {1, 0x110305}}},
    4242,
    {0x2A0A10, 0x3D0E14, 0x6A1C18, 0xFF5A24, 0xFF6A2A, 0x1A0507, 0x5A1A10, 0xFFB347, 0x3A0B10,
     0x4E1014, 0x7A1020, 0xB01C2C, 0x4A1226, 0x7A2440, 0x9A1424, 0xC8283A, 0xFFB347, 0xC8283A,
     0x1E0508, 0x4E1014, 0xFF9A3C, 0xFFB347, 0xB8742A, 0xE8A33C, 0xFFE08A, 0xFFD36B, 0x9A2A16,
     0xE8541A, 0xFF7A24, 0xFFB040, 0xFFF2C0, 0xFFB347, 0xFF6A2A, 0xB89A9A},
};

const FortPalette kAmethystPalette{
    {{{0, 0x3E1A7A}, {0.4, 0x1C0A3A}, {1, 0x090314}}},
    7777,
    {0x1A0C34, 0x281450, 0x5A34A0, 0xA064FF, 0xB47CFF, 0x0C0518, 0x3C2470, 0xE6D2FF, 0x22103E,
     0x301852, 0x5C2E9A, 0x9A5CFF, 0x3A2068, 0x6A44B0, 0x7A3CD8, 0xB07CFF, 0xF0E0FF, 0xC89CFF,
     0x10071E, 0x301852, 0xC8A0FF, 0xE0C8FF, 0x7A54C0, 0xB894FF, 0xF4ECFF, 0xE8D8FF, 0x3A1A70,
     0x6A34C8, 0x8A54EC, 0xB88CFF, 0xFFFFFF, 0xD8B8FF, 0x9A6CFF, 0x9A8AB8},
};

void draw_fort(SceneCanvas& canvas, const FortPalette& palette) {
  SceneRandom random(palette.seed);
  const NoiseTable table(random);
  // Written straight into the base, beneath all recorded shapes. The centre lies at (704, 840),
  // below the bottom edge, and the last stop is reached about 1121 pixels from it.
  radial_gradient(canvas.base, palette.stops, 0.55, 1.05, 1.05, canvas.step());
  far_ridges(canvas, table);
  haze(canvas);
  fortress(canvas);
  const Line ground = ground_slope(canvas, table);
  for (const Fungus& f : {Fungus{96, 96, 56}, Fungus{240, 64, 40}, Fungus{16, 48, 32}}) {
    fungus(canvas, table, random, ground, f);
  }
  const Line c = ceiling(canvas, table, random);
  // The index is the cluster's x divided by 8 and rounded down, as 1180 / 8 gives 147; change both
  // together or the cluster leaves the ceiling.
  glow_cluster(canvas, table, 520, c[65] - 4, 34);
  glow_cluster(canvas, table, 880, c[110] - 6, 26);
  glow_cluster(canvas, table, 1180, c[147] - 6, 20);
  glow_cluster(canvas, table, 700, c[87] - 6, 14);
  lava(canvas, table, random);
  for (int i = 0; i < 70; ++i) {
    // Two statements fix which draw becomes x; as arguments of one call their order of evaluation
    // would be unspecified.
    const double r1 = random.next();
    const double r2 = random.next();
    canvas.particle(i % 3 == 0 ? "ember2" : "ember", 4 * to_int(320 * r1), 200 + 4 * to_int(105 * r2));
  }
  for (int i = 0; i < 50; ++i) {
    const double r1 = random.next();
    const double r2 = random.next();
    canvas.particle("ash", 4 * to_int(320 * r1), 60 + 4 * to_int(150 * r2));
  }
  canvas.set_styles(kFortStyles, palette.colors);
}

ScenePixels paint_fort(const FortPalette& palette, std::int32_t step) {
  SceneCanvas canvas(step);
  draw_fort(canvas, palette);
  // compose takes the canvas as an rvalue, so it must be the last use of it.
  return std::move(canvas).compose();
}

}  // namespace dori_ui::glass::pixel_scenes
