// The icon drawing kit.

#include "dori/world/items/kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dori/world/fdlibm.hpp"

namespace dori_world::items {

namespace {

// The mask works because the side is a power of two, and unlike % it also handles negatives: -1
// becomes 15 and 16 becomes 0.
int wrap(int v) { return v & (kIconSide - 1); }
// There is no bounds check, so coordinates must already lie in the grid; use plot where a shape
// might leave it.
std::uint32_t& at(Pixels& p, int x, int y) { return p[static_cast<std::size_t>(x + kIconSide * y)]; }
std::uint32_t alpha(std::uint32_t colour) { return colour >> 24; }
std::uint32_t channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

void scale_at(Pixels& p, int x, int y, double f) {
  std::uint32_t& px = at(p, x, y);
  if (alpha(px) != 0) px = scaled(px, f);
}

}  // namespace

std::uint32_t scaled(std::uint32_t colour, double f) {
  std::uint32_t out = colour & 0xFF000000U;
  for (const int shift : {16, 8, 0}) {
    const double v = static_cast<double>(channel(colour, shift)) * f;
    out |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
  }
  return out;
}

// Ties go towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where
// std::round would give -3.
int round_half_up(double v) {
  const double f = std::floor(v);
  return static_cast<int>(f) + (v - f >= 0.5 ? 1 : 0);
}

// One draw gives one factor between 1 - k and 1 + k for all three channels, so brightness varies
// while the hue roughly holds. The result is forced opaque, and a caller that wants translucency
// has to put its alpha back.
std::uint32_t jitter(std::uint32_t colour, double k, java::SplittableRandom& random) {
  const double f = 1 + (2 * random.next_double() - 1) * k;
  return scaled(colour, f) | 0xFF000000U;
}

void plot(Pixels& p, int x, int y, std::uint32_t colour) {
  if (x >= 0 && x < kIconSide && y >= 0 && y < kIconSide) at(p, x, y) = colour;
}

// Both ends are inclusive, and a reversed range paints nothing. Nothing is clipped, so the
// rectangle must fit the grid.
void fill(Pixels& p, int x0, int x1, int y0, int y1, std::uint32_t colour) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) at(p, x, y) = colour;
  }
}

// Takes one draw per pixel, row by row, so resizing the rectangle shifts every later draw of the
// same picture.
void fill_jittered(Pixels& p, int x0, int x1, int y0, int y1, std::uint32_t colour, double k,
                   java::SplittableRandom& random) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) at(p, x, y) = jitter(colour, k, random);
  }
}

// The top row gets `a` and the bottom row `b`, while the left and right columns get half that
// effect: 1.08 at the top means 1.04 on the left. Corner pixels lie on two edges and are scaled
// twice.
void bevel(Pixels& p, double a, double b) {
  for (int i = 0; i < kIconSide; ++i) {
    scale_at(p, i, 0, a);
    scale_at(p, 0, i, (a + 1) / 2);
    scale_at(p, i, kIconSide - 1, b);
    scale_at(p, kIconSide - 1, i, (b + 1) / 2);
  }
}

void outline(Pixels& p) {
  // Neighbours are read from this copy, so outline pixels set during the scan cannot count as
  // solid and spread further.
  const Pixels before = p;
  const auto solid = [&](int x, int y) {
    return x >= 0 && x < kIconSide && y >= 0 && y < kIconSide &&
           alpha(before[static_cast<std::size_t>(x + kIconSide * y)]) > 0x80;
  };
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      if (alpha(before[static_cast<std::size_t>(x + kIconSide * y)]) != 0) continue;
      // Only the four direct neighbours count, and they need alpha above 0x80. Positions off the
      // grid are never solid, so a shape that touches the border gets no outline on that side.
      if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)) at(p, x, y) = kOutline;
    }
  }
}

void line(Pixels& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  // The step count takes dx without its absolute value, so lines should be given from their left
  // end; y may run either way. From (3, 13) to (12, 4) this gives 9 steps, each one right and one
  // up.
  const int n = std::max(std::abs(dy), dx);
  // A line whose ends coincide has n = 0; dividing by 1 instead lets the loop plot that single
  // point.
  const int d = n == 0 ? 1 : n;
  for (int i = 0; i <= n; ++i) plot(p, x0 + i * dx / d, y0 + i * dy / d, colour);
}

// Fills a slightly wide ellipse around (8, 9) whose edge is roughened per pixel. With r = 5, the
// pixel (14, 9) lies at about 5.22, so it is filled when the draw exceeds roughly 0.27.
void blob(Pixels& p, java::SplittableRandom& random, std::uint32_t body, std::uint32_t highlight, double r) {
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      const double distance = fdlibm::hypot((x - 8) / 1.15, y - 9);
      if (distance >= 0.8 * random.next_double() + r) continue;
      // The upper left is flat highlight with the highlight's own alpha. Elsewhere jitter has made
      // the colour opaque, so the body's alpha is put back, which keeps a body such as 0xCCB3232B
      // translucent.
      at(p, x, y) = x <= 7 && y <= 7 ? highlight : (jitter(body, 0.08, random) & 0x00FFFFFFU) | (body & 0xFF000000U);
    }
  }
  outline(p);
}

Palette palette(std::string_view word) {
  struct Entry {
    std::string_view word;
    Palette colours;
  };
  static constexpr Entry kPalettes[] = {
      {"wood", {0xFFB07A50, 0xFF8A5A3A, 0xFF5A3A28}},  {"stone", {0xFF9A949E, 0xFF6E6772, 0xFF48424C}},
      {"iron", {0xFFF4ECE4, 0xFFC9C0B8, 0xFF8C8480}},  {"ruby", {0xFFFF7A80, 0xFFD7262D, 0xFF8A1218}},
      {"blood", {0xFFD0506F, 0xFF8E1B3A, 0xFF4A0E20}}, {"ember", {0xFFFFC27A, 0xFFFF6A2A, 0xFFA8320E}},
      {"bone", {0xFFF4EBDA, 0xFFD8CCB4, 0xFF9A8E78}},  {"void", {0xFFC9A8FF, 0xFF6E3FD0, 0xFF2A1450}},
  };
  for (const Entry& e : kPalettes) {
    if (e.word == word) return e.colours;
  }
  // An unknown word is not an error; it gets this white-to-grey set.
  return {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555};
}

// Works in layers: grain, clods, pebbles, perhaps a root-like streak, and the bevel last so that
// it shades everything beneath it.
void dirt(Pixels& p, java::SplittableRandom& random) {
  for (std::uint32_t& px : p) {
    const double u = random.next_double();
    const std::uint32_t base = u < 0.12 ? 0xFF3C261C : u < 0.2 ? 0xFF6E4A34 : 0xFF543627;
    px = jitter(base, 0.06, random);
  }
  for (int clod = 0; clod < 3; ++clod) {
    const int cx = random.next_int_bounded(16);
    const int cy = random.next_int_bounded(16);
    for (int i = 0; i < 6; ++i) {
      const int ox = random.next_int_bounded(3);
      const int oy = random.next_int_bounded(3);
      // Offsets run from -1 to 1 around the centre and wrap, so a clod at the edge continues on
      // the opposite side. The six stamps may repeat a pixel, which makes the clods uneven.
      at(p, wrap(cx + ox - 1), wrap(cy + oy - 1)) = 0xFF422A1F;
    }
  }
  for (int pebble = 0; pebble < 3; ++pebble) {
    // Pebbles do not wrap. A corner from 0 to 13 leaves room for the second column and row, at
    // most 14.
    const int x = random.next_int_bounded(14);
    const int y = random.next_int_bounded(14);
    at(p, x, y) = 0xFF8A8590;
    at(p, x + 1, y) = 0xFF6E6772;
    at(p, x, y + 1) = 0xFF5C5560;
    at(p, x + 1, y + 1) = 0xFF3A3540;
  }
  if (random.next_boolean()) {
    int c = random.next_int_bounded(16);
    for (int k = 0;; ++k) {
      // The limit is drawn afresh on every row, which gives a streak of 6 to 11 pixels: k = 6 is
      // the first row that can stop it, and k = 11 always does.
      const int n = random.next_int_bounded(6);
      if (k >= 6 + n) break;
      c = wrap(c + random.next_int_bounded(3) - 1);
      at(p, c, k) = 0xFF2E1D16;
    }
  }
  bevel(p, 1.08, 0.88);
}

void grass(Pixels& p, java::SplittableRandom& random) {
  dirt(p, random);
  for (int x = 0; x < kIconSide; ++x) {
    const double u = random.next_double();
    at(p, x, 0) = jitter(rgb(108, 122, 67), 0.1, random);
    // The turf reaches row 2, 3 or 4. Columns 2, 7 and 12 hang one deeper, and each column has a
    // 40% chance of one more.
    const int depth = 2 + (u < 0.4 ? 1 : 0) + (x % 5 == 2 ? 1 : 0);
    for (int y = 1; y <= depth; ++y) at(p, x, y) = jitter(rgb(78, 93, 51), 0.1, random);
  }
}

// Grain comes first, then four mottled patches, two cracks and the bevel. Patches and cracks wrap
// around the edges.
void veined_stone(Pixels& p, java::SplittableRandom& random, std::uint32_t base, std::uint32_t light,
                  std::uint32_t dark) {
  for (std::uint32_t& px : p) px = jitter(base, 0.05, random);
  std::uint32_t patch = 0xFF000000U;
  for (const int shift : {16, 8, 0}) {
    const double v = 0.45 * channel(light, shift) + 0.55 * channel(base, shift);
    patch |= static_cast<std::uint32_t>(v) << shift;
  }
  for (int i = 0; i < 4; ++i) {
    const int cx = random.next_int_bounded(16);
    const int cy = random.next_int_bounded(16);
    const double rx = 2.5 + 2.5 * random.next_double();
    const double ry = 1.8 + 1.8 * random.next_double();
    // The radii stay below 5 and 3.6, so this box always holds the whole ellipse.
    for (int dy = -5; dy <= 5; ++dy) {
      for (int dx = -6; dx <= 6; ++dx) {
        const double q = dx * dx / (rx * rx) + dy * dy / (ry * ry);
        if (q > 1) continue;
        std::uint32_t colour = patch;
        // The outer rim is lit towards the upper left and dark towards the lower right; pixels
        // with dx + dy = 0 keep the patch colour, so the two sides do not meet directly.
        if (q > 0.6 && dx + dy != 0) colour = dx + dy < 0 ? light : dark;
        at(p, wrap(cx + dx), wrap(cy + dy)) = jitter(colour, 0.03, random);
      }
    }
  }
  const std::uint32_t crack = scaled(dark, 0.75);
  for (int i = 0; i < 2; ++i) {
    int x = random.next_int_bounded(16);
    int y = random.next_int_bounded(16);
    for (int k = 0;; ++k) {
      // As with the streak in dirt, the limit is redrawn on each step, so a crack has 4 to 6
      // pixels.
      const int n = random.next_int_bounded(3);
      if (k >= 4 + n) break;
      y = wrap(y + 1);
      x = wrap(x + random.next_int_bounded(3) - 1);
      at(p, x, y) = crack;
    }
  }
  bevel(p, 1.06, 0.9);
}

void planks(Pixels& p, java::SplittableRandom& random) {
  for (int y = 0; y < kIconSide; ++y) {
    const int board = y / 4;
    const std::uint32_t colour = board % 2 == 1 ? 0xFF7E5234 : 0xFF8A5A3A;
    for (int x = 0; x < kIconSide; ++x) {
      // The last row of each board is a seam, and the upright joint moves by board: columns 0, 11,
      // 6 and 1 from top to bottom.
      const bool seam = y % 4 == 3 || (x + 5 * board) % 16 == 0;
      at(p, x, y) = jitter(seam ? 0xFF4A3022 : colour, 0.05, random);
    }
  }
}

void bricks(Pixels& p, java::SplittableRandom& random, std::uint32_t top, std::uint32_t face, std::uint32_t mortar) {
  std::uint32_t blend = 0xFF000000U;
  for (const int shift : {16, 8, 0}) {
    blend |= static_cast<std::uint32_t>(channel(top, shift) * 0.5 + channel(face, shift) * 0.5) << shift;
  }
  for (int y = 0; y < kIconSide; ++y) {
    const int row = y % 4;
    for (int x = 0; x < kIconSide; ++x) {
      // Bricks are 8 wide including mortar, and `y & 4` shifts every other course by half a brick.
      // The upright joint is at x = 7 in the first course and at x = 3 in the second.
      const int course_x = ((y & 4) + x) % 8;
      std::uint32_t colour;
      if (row == 3 || course_x == 7) {
        colour = mortar;
      } else if (row == 0) {
        colour = top;
      } else if (course_x == 0) {
        colour = blend;
      } else {
        colour = row == 1 ? face : scaled(face, 0.85);
      }
      at(p, x, y) = jitter(colour, 0.05, random);
    }
  }
  const std::uint32_t speck = scaled(face, 0.7);
  for (int i = 0; i < 4; ++i) {
    const int x = random.next_int_bounded(16);
    const int y = random.next_int_bounded(16);
    at(p, x, y) = speck;
  }
}

void ingot(Pixels& p, const Palette& c) {
  fill(p, 5, 10, 6, 6, c.light);
  fill(p, 4, 11, 7, 8, c.mid);
  fill(p, 3, 12, 9, 10, c.dark);
  outline(p);
}

void gem(Pixels& p, const Palette& c) {
  struct Run {
    int x0, x1, y;
  };
  static constexpr Run kRows[] = {{8, 8, 3}, {7, 9, 4}, {6, 10, 5}, {5, 11, 6},
                                  {5, 11, 7}, {6, 10, 8}, {7, 9, 9}, {8, 8, 10}};
  for (const Run& r : kRows) {
    for (int x = r.x0; x <= r.x1; ++x) at(p, x, r.y) = r.y <= 5 ? c.light : x < 8 ? c.mid : c.dark;
  }
  at(p, 7, 5) = 0xFFFFFFFF;
  outline(p);
}

void pickaxe(Pixels& p, const Palette& c) {
  for (int i = 0; i <= 8; ++i) {
    at(p, 2 + i, 14 - i) = 0xFF6A4630;
    at(p, 3 + i, 14 - i) = 0xFF4A3022;
  }
  // Walks t from -6 to 6 along the down-right diagonal through (10, 5), while d pushes the curve
  // up and right: 1.56 at the middle, 0 at both tips. Quarter steps are finer than a pixel, so the
  // arc has no gaps.
  for (int step = -24; step <= 24; ++step) {
    const double t = step * 0.25;
    const double cx = 0.707 * t;
    const double d = 2.2 * 0.707 * (1 - (t / 6) * (t / 6));
    const std::uint32_t head = std::abs(t) > 4.6 ? c.dark : t < 0 ? c.light : c.mid;
    plot(p, round_half_up(cx + 10 + d), round_half_up(cx + 5 - d), head);
    plot(p, round_half_up(cx + 10 + d + 0.5), round_half_up(cx + 5 - d + 0.5), c.mid);
  }
  outline(p);
}

void sword(Pixels& p, const Palette& c, bool fancy) {
  for (int i = 0; i <= 8; ++i) at(p, 6 + i, 9 - i) = c.light;
  for (int i = 0; i <= 8; ++i) at(p, 6 + i, 10 - i) = c.mid;
  at(p, 15, 1) = c.mid;
  // The corner must be transparent, because outline paints nothing but empty pixels and has to
  // close the tip above (15, 1).
  at(p, 15, 0) = 0;
  if (fancy) {
    for (int i = 0; i <= 6; ++i) at(p, 2 + i, 7 + i) = 0xFFE0B040;
  } else {
    for (int i = 0; i <= 4; ++i) at(p, 3 + i, 8 + i) = c.dark;
  }
  at(p, 4, 11) = 0xFF5A3A28;
  at(p, 3, 12) = 0xFF6A4630;
  at(p, 2, 13) = 0xFF5A3A28;
  at(p, 1, 14) = fancy ? 0xFFFF3B44 : c.dark;
  outline(p);
}

void bow(Pixels& p, const Palette& c) {
  for (int step = 0; step <= 50; ++step) {
    // Sweeps -1.25 to 1.25 radians on an ellipse around (4, 8). At t = 0 the limb reaches columns
    // 12 and 13, and its ends lie on rows 1 and 15, the same rows the string spans.
    const double t = -1.25 + step * 0.05;
    const int x = round_half_up(6 * fdlibm::cos(t) + 4);
    const int y = round_half_up(7 * fdlibm::sin(t) + 8);
    plot(p, x + 2, y, c.mid);
    plot(p, x + 3, y, std::abs(t) > 1 ? c.dark : c.light);
  }
  for (int y = 1; y <= 15; ++y) at(p, 5, y) = 0xFFE8E0D0;
  outline(p);
}

void armour(Pixels& p, const Palette& c) {
  fill(p, 2, 5, 3, 7, c.light);
  fill(p, 10, 13, 3, 7, c.mid);
  fill(p, 6, 6, 5, 7, c.light);
  fill(p, 7, 9, 5, 7, c.mid);
  fill(p, 4, 11, 8, 8, c.mid);
  fill(p, 4, 11, 9, 9, c.dark);
  fill(p, 4, 11, 10, 14, c.mid);
  outline(p);
}

}  // namespace dori_world::items
