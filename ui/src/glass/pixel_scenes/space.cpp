/*
 * Records a whole space picture from one palette as styled cells and dots on a SceneCanvas. The
 * shapes name their styles by text, and draw_space hands over the style table with its colours at
 * the end. One seeded generator goes to the noise table first and then places the dust, stars and
 * twinkles, so the order of those calls decides where they land. The planet's column selects a
 * Side, which steers the gradient, the nebula, the planet and the moon's place.
 */
#include "glass/pixel_scenes/space.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "dori/ui/effects/java.hpp"
#include "glass/pixel_scenes/noise.hpp"

namespace dori_ui::glass::pixel_scenes {

namespace {

using effects::java::to_int;

// The row order is tied to SpacePalette::colors: draw_space pairs the two by position, so a row
// moved or added here shifts the colours after it unless both palettes follow. kShootHead must
// move with its row too.
constexpr std::array<StyleSpec, 39> kSpaceStyles{{
    {"mag1", 0.75, 0},  {"mag2", 0.7, 0},   {"n1", 0.9, 0},      {"n2", 1, 0},        {"n3", 1, 0},
    {"n4", 1, 0},       {"n5", 1, 0},       {"dust", 0.35, 0},   {"star", 0.9, 0},    {"tw1", 1, 1},
    {"tw2", 1, 2},      {"shoot", 0.55, 3}, {"shootHead", 1, 3}, {"halo", 0.32, 0},   {"ringB0", 0.85, 0},
    {"ringB1", 0.85, 0}, {"ringB2", 0.85, 0}, {"pl0", 1, 0},     {"pl1", 1, 0},       {"pl2", 1, 0},
    {"pl3", 1, 0},      {"pl4", 1, 0},      {"pl5", 1, 0},       {"ringF0", 1, 0},    {"ringF1", 1, 0},
    {"ringF2", 1, 0},   {"mo0", 1, 0},      {"mo1", 1, 0},       {"mo2", 1, 0},       {"mo3", 1, 0},
    {"mo4", 1, 0},      {"glow1", 0.22, 0}, {"glow2", 0.45, 0},  {"gr0", 1, 0},       {"gr1", 1, 0},
    {"gr2", 1, 0},      {"gr3", 1, 0},      {"cr0", 1, 0},       {"cr1", 1, 0},
}};
constexpr std::size_t kShootHead = 12;

// Slot 0 only keeps index and name in step; nebula picks 1 to 5.
constexpr std::array<std::string_view, 6> kNebula{"", "n1", "n2", "n3", "n4", "n5"};
constexpr std::array<std::string_view, 6> kPlanet{"pl0", "pl1", "pl2", "pl3", "pl4", "pl5"};
constexpr std::array<std::string_view, 5> kMoon{"mo0", "mo1", "mo2", "mo3", "mo4"};
constexpr std::array<std::string_view, 3> kRingBack{"ringB0", "ringB1", "ringB2"};
constexpr std::array<std::string_view, 3> kRingFront{"ringF0", "ringF1", "ringF2"};

// What the planet's side decides.
struct Side {
  bool right;
  double gradient_x;
  double tilt;
  // Sideways part of the light's direction: a negative value lights the planet's left side, a
  // positive one its right.
  double light;
  std::int32_t moon_x;
  // The row of the nebula's middle line at column x: it runs down from 60 to about 598 across 1280
  // pixels with the planet on the right, else up from 520 to about 59.
  double band(double x) const { return right ? 0.42 * x + 60 : 520 - 0.36 * x; }
};

Side side_of(const SpacePalette& p) {
  if (p.planet_x > 640) return Side{true, 0.68, -0.34, -0.58, 236};
  return Side{false, 0.3, 0.3, 0.58, 1058};
}

void nebula(SceneCanvas& canvas, const NoiseTable& table, const Side& side) {
  for (std::int32_t y = 0; y <= 792; y += 8) {
    for (std::int32_t x = 0; x <= 1272; x += 8) {
      const double d = dither(x, y);
      const double off = (y - side.band(x)) / 230;
      // g is 1 on the middle line and about 0.37 at 230 rows from it, so noise passes the
      // thresholds more easily near the band. With noise of 0.6 and no dither, v is 1.3 * 0.6 =
      // 0.78 on the line, which picks n4, and 0.35 * 0.6 = 0.21 far away, which draws nothing.
      const double g = std::exp(-(off * off));
      const double m = (0.9 * g + 0.3) * fbm4(table, x / 170.0 + 40, y / 170.0 + 12) + 0.07 * d;
      if (m > 0.66) canvas.cell(m > 0.76 ? "mag2" : "mag1", x, y);
      const double v = (0.95 * g + 0.35) * fbm4(table, x / 230.0, y / 230.0) + 0.07 * d;
      if (v > 0.5) canvas.cell(kNebula[v > 0.83 ? 5 : v > 0.75 ? 4 : v > 0.67 ? 3 : v > 0.59 ? 2 : 1], x, y);
    }
  }
}

void scatter(SceneCanvas& canvas, SceneRandom& random, std::string_view style, int count, double rows) {
  for (int i = 0; i < count; ++i) {
    // Separate statements fix which draw becomes x and which y; as arguments of one call their
    // order would be left to the compiler. A draw of 0.5 gives x = 4 * 160 = 640.
    const double r1 = random.next();
    const double r2 = random.next();
    canvas.particle(style, 4 * to_int(320 * r1), 4 * to_int(rows * r2));
  }
}

void twinkles(SceneCanvas& canvas, SceneRandom& random) {
  for (int w = 0; w < 14; ++w) {
    const double r1 = random.next();
    const double r2 = random.next();
    // With 316 steps instead of 320, a draw below 1 gives x of at most 1260, so the longest right
    // arm starts at 1272 and still fits the width.
    const std::int32_t x = 4 * to_int(316 * r1);
    const std::int32_t y = 4 * to_int(150 * r2);
    const std::string_view style = w % 2 == 0 ? "tw2" : "tw1";
    for (const auto& [dx, dy] : {std::array{4, 4}, std::array{0, 4}, std::array{8, 4}, std::array{4, 0},
                                 std::array{4, 8}}) {
      canvas.particle(style, x + dx, y + dy);
    }
    // Twinkles 0, 3, 6, 9 and 12 get four more dots, 8 pixels from the middle one, as longer arms.
    if (w % 3 != 0) continue;
    for (const auto& [dx, dy] : {std::array{-4, 4}, std::array{12, 4}, std::array{4, -4}, std::array{4, 12}}) {
      canvas.particle(style, x + dx, y + dy);
    }
  }
}

void shooting_star(SceneCanvas& canvas) {
  for (std::int32_t i = 0; i < 16; ++i) canvas.particle(i < 3 ? "shootHead" : "shoot", 300 - 8 * i, 70 - 4 * i);
}

// Where a point lies in the ring plane: along and across the tilted axis,
// and its distance from the centre in planet radii with the plane
// unsquashed.
struct RingPoint {
  double across;
  double q;
};

// Turns the offset by the tilt, then divides the across part by 0.27 so that the flattened ellipse
// counts as a circle. A point 40 pixels across the axis becomes about 148, so q is 1, as for a
// point 148 pixels along it.
RingPoint ring_point(double dx, double dy, double cos_a, double sin_a) {
  const double along = cos_a * dx + sin_a * dy;
  const double across = cos_a * dy - sin_a * dx;
  const double squashed = across / 0.27;
  return RingPoint{across, std::sqrt(along * along + squashed * squashed) / 148};
}

// The planet's shade at the dot (x, y), (dx, dy) from the centre to the
// dot's middle.
int surface_shade(const NoiseTable& table, std::int32_t x, std::int32_t y, double dx, double dy, const Side& side,
                  double cos_a, double sin_a) {
  const double nx = dx / 148;
  const double ny = dy / 148;
  // Must not exceed 1, which planet checks before it calls; otherwise the square root of 1 - o
  // below is NaN.
  const double o = nx * nx + ny * ny;
  const double f = fbm4(table, (x + 2) / 40.0, (y + 2) / 18.0);
  const double bands = std::sin((0.09 * f + 0.34 * nx + 0.94 * ny) * 19);
  const double light = std::max(0.0, side.light * nx - 0.42 * ny + 0.7 * std::sqrt(1 - o));
  // The ring's shadow comes from testing a shifted point against the inner ring, the part of q
  // that planet draws before its gap.
  const RingPoint shadow_at = ring_point(dx + 26, dy - 18, cos_a, sin_a);
  const bool shadow = ny > -0.2 && shadow_at.q > 1.32 && shadow_at.q < 1.66 && shadow_at.across > 0;
  double value = 0.12 * dither4(x, y) + 0.16 * (0.5 * bands + 0.5) + 0.92 * light - (shadow ? 0.22 : 0.0);
  if (o > 0.86 && light > 0.25) value += 0.12;
  // With light 0.7, a sine of 0 and no dither, value is 0.08 + 0.644 = 0.724 and the shade 4; in
  // the ring's shadow it is 0.504 and the shade 3. The clamp keeps the result a valid index into
  // kPlanet.
  return std::clamp(to_int(std::floor(6 * value)), 0, 5);
}

void planet(SceneCanvas& canvas, const NoiseTable& table, const Side& side, std::int32_t px, std::int32_t py) {
  const double cos_a = std::cos(side.tilt);
  const double sin_a = std::sin(side.tilt);
  // 340 pixels each way take in the outer ring edge at 2.15 * 148, about 318.
  for (std::int32_t y = py - 340; y <= py + 336; y += 4) {
    for (std::int32_t x = px - 340; x <= px + 336; x += 4) {
      const double dx = x + 2 - px;
      const double dy = y + 2 - py;
      const double nx = dx / 148;
      const double ny = dy / 148;
      const double o = nx * nx + ny * ny;
      const RingPoint ring = ring_point(dx, dy, cos_a, sin_a);
      const bool in_rings = ring.q >= 1.32 && ring.q <= 2.15 && !(ring.q > 1.66 && ring.q < 1.73);
      const std::size_t shade = ring.q < 1.48 ? 2 : ring.q < 1.66 ? 1 : ring.q < 1.95 ? 1 : 0;
      // The order of the tests makes the depth: the ring half with across above 0 covers the disc,
      // and the disc covers the other half. Between q 1.66 and 1.73 no ring is drawn, so the disc
      // or the sky shows there.
      if (in_rings && ring.across > 0) {
        canvas.particle(kRingFront[shade], x, y);
      } else if (o <= 1) {
        canvas.particle(kPlanet[std::size_t(surface_shade(table, x, y, dx, dy, side, cos_a, sin_a))], x, y);
      } else if (in_rings) {
        canvas.particle(kRingBack[shade], x, y);
      } else if (o < 1.12 && side.light * nx - 0.42 * ny > 0.1) {
        canvas.particle("halo", x, y);
      }
    }
  }
}

void moon(SceneCanvas& canvas, const NoiseTable& table, std::int32_t mx) {
  for (std::int32_t y = 154; y <= 234; y += 4) {
    for (std::int32_t x = mx - 40; x <= mx + 40; x += 4) {
      const double jx = (x - mx) / 42.0;
      const double jy = (y - 194) / 42.0;
      if (jx * jx + jy * jy > 1) continue;
      double value = std::max(0.0, 0.62 * jx - 0.38 * jy + 0.68 * std::sqrt(1 - jx * jx - jy * jy)) + 0.14 * dither4(x, y);
      // Noise patches darken the moon by just under one of its five shades: a value of 0.75 gives
      // 3, and 0.57 gives 2.
      if (fbm4(table, x / 14.0 + 90, y / 14.0) > 0.6) value -= 0.18;
      canvas.particle(kMoon[std::size_t(std::clamp(to_int(std::floor(5 * value)), 0, 4))], x, y);
    }
  }
}

struct Crater {
  double cx;
  double cy;
  double rx;
  double ry;
};

void ground(SceneCanvas& canvas, const NoiseTable& table) {
  constexpr std::array<Crater, 6> kCraters{{{180, 742, 70, 16},
                                            {470, 700, 46, 10},
                                            {820, 760, 96, 20},
                                            {1110, 716, 54, 12},
                                            {1240, 780, 70, 16},
                                            {330, 790, 40, 9}}};
  for (std::int32_t y = 560; y <= 792; y += 8) {
    for (std::int32_t x = 0; x <= 1272; x += 8) {
      const double d = dither(x, y);
      // The horizon is part of a circle of radius 2380 around (560, 3020): its top lies at y = 640
      // and it drops to about 751 at the right edge.
      const double e = std::hypot(x + 4 - 560, y + 4 - 3020);
      if (e > 2380) {
        if (e - 2380 < 18 + 10 * d) {
          canvas.cell("glow2", x, y);
        } else if (e - 2380 < 54 + 24 * d) {
          canvas.cell("glow1", x, y);
        }
        continue;
      }
      std::string_view style = "gr0";
      if (2380 - e < 9) {
        style = "gr3";  // the sunlit rim
      } else if (2380 - e < 30 + 16 * d) {
        style = "gr2";
      } else if (0.1 * d + fbm4(table, x / 60.0, y / 20.0) > 0.58) {
        style = "gr1";
      }
      // A crater overrides the ground style, and a later crater overrides an earlier one. In the
      // first, the cell (176, 736) has q of about 0.14 above the centre and takes cr0, while (176,
      // 744) lies below it and takes cr1.
      for (const Crater& c : kCraters) {
        const double qx = (x - c.cx) / c.rx;
        const double qy = (y - c.cy) / c.ry;
        const double q = qx * qx + qy * qy;
        if (q < 1.6 && y < c.cy) style = "gr2";
        if (q < 1) style = y < c.cy ? "cr0" : "cr1";
      }
      canvas.cell(style, x, y);
    }
  }
}

}  // namespace

const SpacePalette kSpacePalette{
    {{{0, 0x2A0712}, {0.45, 0x12030A}, {1, 0x050103}}},
    1337,
    {0x3C0A2E, 0x6A1446, 0x2A0812, 0x4A0F1C, 0x741A26, 0xA8292E, 0xE0473C, 0xFFCAB8, 0xFFE2D6, 0xFFFFFF,
     0xFFD2C0, 0xFFB8A0, 0xFF6A4A, 0x5A1420, 0x8C2630, 0xC8483C, 0x12030A, 0x2C0A16, 0x561424, 0x8E2530,
     0xCC4538, 0xFF8E5C, 0x6E1A26, 0xA8323A, 0xE8664A, 0x1A080E, 0x3C1820, 0x6A3034, 0xA05650, 0xD8988A,
     0xC8322E, 0xFF5A44, 0x14040A, 0x1E0710, 0x3A0C18, 0xFF6A4A, 0x080205, 0x5A1622},
    936,
    280,
};

const SpacePalette kOceanPalette{
    {{{0, 0x0A1A33}, {0.45, 0x050B1A}, {1, 0x02040A}}},
    2027,
    {0x0E3A4A, 0x146A6A, 0x08142A, 0x0F2A4A, 0x1A4A7A, 0x2A74B8, 0x4CB0F0, 0xB8DCFF, 0xD6ECFF, 0xFFFFFF,
     0xC0E4FF, 0xA0D0FF, 0x4AA8FF, 0x14325A, 0x26508C, 0x3C7EC8, 0x030A14, 0x0A1A30, 0x14345A, 0x255A8E,
     0x3C8CCC, 0x8ED4FF, 0x1A3A6E, 0x3266A8, 0x5AA8E8, 0x0A1018, 0x182432, 0x2E4256, 0x56748E, 0x9AB8D0,
     0x2E64C8, 0x44B4FF, 0x040A14, 0x07101E, 0x0C1E38, 0x5AB8FF, 0x020408, 0x16365A},
    330,
    260,
};

void draw_space(SceneCanvas& canvas, const SpacePalette& palette) {
  const Side side = side_of(palette);
  // Another dust count would move the stars and twinkles, because they go on drawing from the same
  // generator.
  SceneRandom random(palette.seed);
  const NoiseTable table(random);
  radial_gradient(canvas.base, palette.stops, side.gradient_x, 0.36, 0.85, canvas.step());
  nebula(canvas, table, side);
  scatter(canvas, random, "dust", 240, 170);
  scatter(canvas, random, "star", 60, 160);
  twinkles(canvas, random);
  shooting_star(canvas);
  planet(canvas, table, side, std::int32_t(palette.planet_x), std::int32_t(palette.planet_y));
  moon(canvas, table, side.moon_x);
  ground(canvas, table);
  std::array<std::uint32_t, kSpaceStyles.size()> colors{};
  // from stands still at the white head, so the style after it, "halo" at index 13, takes palette
  // colour 12 and the last style takes colour 37.
  for (std::size_t i = 0, from = 0; i < colors.size(); ++i) colors[i] = i == kShootHead ? 0xFFFFFFu : palette.colors[from++];
  canvas.set_styles(kSpaceStyles, colors);
}

ScenePixels paint_space(const SpacePalette& palette, std::int32_t step) {
  SceneCanvas canvas(step);
  draw_space(canvas, palette);
  return std::move(canvas).compose();
}

}  // namespace dori_ui::glass::pixel_scenes
