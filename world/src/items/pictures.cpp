// Tile and item pictures.

#include "pictures.hpp"

#include <cmath>
#include <initializer_list>
#include <span>

#include "dori/world/fdlibm.hpp"

namespace dori_world::items::pictures {

namespace {

// Every pixel in row-major order takes what `colour(x, y)` gives.
template <typename F>
void each(Pixels& p, F colour) {
  // This order is also the order in which the lambdas draw random numbers, so swapping the loops
  // would change every picture that uses jitter here.
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) p[static_cast<std::size_t>(x + kIconSide * y)] = colour(x, y);
  }
}

// Two draws per pixel: the first picks the base, the second jitters it.
template <typename F>
void each_picked(Pixels& p, Random& r, double k, F pick) {
  each(p, [&](int x, int y) {
    const std::uint32_t base = pick(x, y, r.next_double());
    return jitter(base, k, r);
  });
}

struct Point {
  int x, y;
};

void plot_all(Pixels& p, std::initializer_list<Point> points, std::uint32_t colour) {
  for (const Point& pt : points) plot(p, pt.x, pt.y, colour);
}

// Columns x0..x1 by rows y0..y1 in one colour.
struct Rect {
  int x0, x1, y0, y1;
  std::uint32_t colour;
};

// Later rectangles cover earlier ones, and since fill does not clip, each one has to lie inside
// the grid.
void fill_all(Pixels& p, std::span<const Rect> rects) {
  for (const Rect& r : rects) fill(p, r.x0, r.x1, r.y0, r.y1, r.colour);
}

// A run of n points from (x, y), each one left and one down.
void down_left(Pixels& p, int x, int y, int n, std::uint32_t colour) {
  // The sum x + y stays constant along the run: 10 points from (12, 2) end at (3, 11). A count of
  // zero draws nothing.
  for (int i = 0; i < n; ++i) plot(p, x - i, y + i, colour);
}

}  // namespace

void bark(Pixels& p, Random& r, bool cut_ends) {
  each(p, [&](int x, int y) {
    // The rounded sine is -1, 0 or 1, so the streaks in columns 2, 7 and 12 waver by one pixel at
    // most.
    const int wobble = round_half_up(0.6 * fdlibm::sin((y + 3 * x) * 0.7));
    const bool streak = (x + wobble) % 5 == 2;
    std::uint32_t colour;
    // Three upright bands darken from left to right, which makes the flat tile look round.
    if (x <= 2) {
      colour = streak ? 0xFF3A261C : 0xFF66432E;
    } else if (x <= 12) {
      colour = streak ? 0xFF2E1D16 : 0xFF4E3324;
    } else {
      colour = streak ? 0xFF22160F : 0xFF3A261B;
    }
    return jitter(colour, 0.05, r);
  });
  // The end rows replace finished bark and take no draws, so both forms use the random stream
  // alike.
  if (cut_ends) {
    fill(p, 0, 15, 0, 0, 0xFF8A6446);
    fill(p, 0, 15, 15, 15, 0xFF2E1D16);
  }
}

void leaves(Pixels& p, Random& r) { fill_jittered(p, 0, 15, 0, 15, rgb(90, 23, 28), 0.06, r); }

void bedrock(Pixels& p, Random& r) {
  // Both greys are equally likely, and the wide jitter of 0.2 makes the tile rougher than other
  // stone.
  each_picked(p, r, 0.2, [](int, int, double u) { return u < 0.5 ? 0xFF1B1719U : 0xFF2A2427U; });
}

void foundry_plate(Pixels& p, Random& r) {
  each(p, [&](int x, int y) {
    std::uint32_t colour;
    // Rivets sit where both x and y are 1, 5, 9 or 13. Seams run along rows and columns 7 and 15,
    // so the two never compete for a pixel.
    if (x % 4 == 1 && (y % 8 == 1 || y % 8 == 5)) {
      colour = 0xFFB07050;
    } else if (y % 8 == 7 || x % 8 == 7) {
      colour = 0xFF2A1A16;
    } else {
      colour = (x + y) % 7 == 0 ? 0xFF6E4636 : 0xFF5A3A30;
    }
    return jitter(colour, 0.06, r);
  });
}

void spire_stone(Pixels& p, Random& r) {
  fill_jittered(p, 0, 15, 0, 15, rgb(46, 36, 64), 0.08, r);
  for (int i = 0; i < 3; ++i) {
    // Starting at 13 at most leaves room for the dimmer pixels to the right of and below each
    // spark.
    const int x = r.next_int_bounded(14);
    const int y = r.next_int_bounded(14);
    plot(p, x, y, 0xFFB48CFF);
    plot_all(p, {{x + 1, y}, {x, y + 1}}, 0xFF6E4FB0);
  }
  // An index below the side is the top row. It is brightened last, so sparks lying on it are
  // lifted too, with channels capped at 255.
  for (int x = 0; x < kIconSide; ++x) p[static_cast<std::size_t>(x)] = scaled(p[static_cast<std::size_t>(x)], 1.3);
}

void lava(Pixels& p, Random& r) {
  // The cumulative limits give 20% bright, 40% middle and 40% dark pixels. The surface row is
  // painted afterwards in one flat colour.
  each_picked(p, r, 0.05, [](int, int, double u) {
    return u < 0.2 ? 0xFFFFC04AU : u < 0.6 ? 0xFFFF7A2EU : 0xFFD8401AU;
  });
  fill(p, 0, 15, 0, 0, 0xFFFFE08A);
}

void water(Pixels& p, Random& r) {
  each_picked(p, r, 0.04, [](int, int, double u) {
    // The shares are 15% light, 55% middle and 30% dark; the fixed row and glints painted
    // afterwards mark the surface.
    return u < 0.15 ? 0xFF5A9BE8U : u < 0.7 ? 0xFF3A7BD5U : 0xFF2E66B8U;
  });
  fill(p, 0, 15, 0, 0, 0xFF9CC8F5);
  plot_all(p, {{2, 1}, {7, 1}, {12, 1}}, 0xFF7AB2EE);
}

void sand(Pixels& p, Random& r) {
  // Drawn once for the tile, so the whole ripple pattern shifts together between variants.
  const int k = r.next_int_bounded(7);
  each_picked(p, r, 0.04, [k](int x, int y, double u) {
    // A light stripe with a dark one to its right repeats every 9 columns and moves 3 columns left
    // per row. With k = 0, the light pixels are at x = 0 and 9 in row 0, and at 6 and 15 in row 1.
    const int ripple = (x + 3 * y + k) % 9;
    if (ripple == 0) return 0xFFDDBB80U;
    if (ripple == 1) return 0xFFB08C58U;
    return u < 0.1 ? 0xFFA88450U : u < 0.16 ? 0xFFE2C08AU : 0xFFC9A46AU;
  });
  bevel(p, 1.06, 0.9);
}

void sandstone(Pixels& p, Random& r) {
  each(p, [&](int, int y) {
    // Each layer is five rows high, with a light first row and a dark last one: rows 0, 5, 10 and
    // 15 are light, rows 4, 9 and 14 dark.
    const int band = y % 5;
    return jitter(band == 0 ? 0xFFC9A46A : band == 4 ? 0xFF8E6A3E : 0xFFB08A55, 0.05, r);
  });
}

void snow(Pixels& p, Random& r) {
  // The dirt goes first because the snow replaces just its upper rows, four to six deep depending
  // on the column.
  dirt(p, r);
  constexpr std::uint32_t kCrust = rgb(221, 232, 238);
  for (int x = 0; x < kIconSide; ++x) {
    const double v = r.next_double();
    plot(p, x, 0, jitter(rgb(255, 255, 255), 0.04, r));
    for (int y = 1; y <= 3; ++y) plot(p, x, y, jitter(kCrust, 0.04, r));
    const bool drift = v < 0.4;
    const bool ridge = x % 6 == 3;
    // A drift has a 40% chance per column, while ridges are fixed at columns 3, 9 and 15. Either
    // adds row 4, and both together add row 5 as well.
    if (drift || ridge) plot(p, x, 4, jitter(kCrust, 0.04, r));
    if (drift && ridge) plot(p, x, 5, jitter(kCrust, 0.04, r));
  }
}

void ice(Pixels& p, Random& r) {
  fill_jittered(p, 0, 15, 0, 15, rgb(138, 184, 212), 0.05, r);
  for (int i = 0; i < 4; ++i) {
    // Starts run from 0 to 11, so each four-pixel scratch ends at 14 or before and is never cut
    // short.
    const int x = r.next_int_bounded(12);
    const int y = r.next_int_bounded(12);
    for (int d = 0; d < 4; ++d) plot(p, x + d, y + d, 0xFFE8F6FF);
  }
}

void roof_tiles(Pixels& p, Random& r) {
  each(p, [&](int x, int y) {
    std::uint32_t colour;
    if (y % 4 == 0) {
      colour = 0xFFC0503E;
    } else if (y % 4 == 3) {
      colour = 0xFF4A140F;
    } else {
      // Alternate courses shift their upright joints by two columns: 3, 7, 11 and 15 in the first,
      // 1, 5, 9 and 13 in the next. A negative s - x still works, since a multiple of 4 leaves
      // remainder 0 either way.
      const int s = (y & 4) != 0 ? 1 : 3;
      colour = (s - x) % 4 == 0 ? 0xFF5E1A14 : 0xFF8A2A22;
    }
    return jitter(colour, 0.05, r);
  });
}

void cloth(Pixels& p, Random& r) {
  each(p, [&](int x, int y) {
    // Every fifth row is gold and wins over the stripes, which are four columns wide.
    const std::uint32_t colour = y % 5 == 4 ? 0xFFE0B040 : (x & 4) == 0 ? 0xFF8E1A26 : 0xFF6A121C;
    return jitter(colour, 0.05, r);
  });
  for (int x = 0; x < kIconSide; x += 3) plot(p, x, 2, 0xFFC42E3A);
}

void sealed_door(Pixels& p, Random& r) {
  // Bars are two columns wide, at 1 and 2, 5 and 6, and so on. Column 0 gives -1, whose bit 1 is
  // set, so it falls in a dark gap. The gaps take no random draws.
  each(p, [&](int x, int) { return ((x - 1) & 2) != 0 ? 0xFF120D0E : jitter(rgb(110, 103, 114), 0.05, r); });
  fill(p, 0, 15, 4, 4, 0xFF8A1218);
  fill(p, 0, 15, 11, 11, 0xFF8A1218);
}

void crumbling_stone(Pixels& p, Random& r) {
  bricks(p, r, 0xFF6E6772, 0xFF5C5560, 0xFF2C272D);
  // The dark flecks may hit the same pixel twice, so twelve is the upper limit.
  for (int i = 0; i < 12; ++i) {
    const int x = r.next_int_bounded(16);
    const int y = r.next_int_bounded(16);
    plot(p, x, y, 0xFF1A1618);
  }
}

void trap(Pixels& p, Random& r) {
  bricks(p, r, 0xFF5C5560, 0xFF4A444E, 0xFF22202A);
  fill(p, 3, 12, 6, 9, 0xFF0A0708);
  plot_all(p, {{7, 7}, {8, 7}}, 0xFFFF3B44);
}

void pressure_plate(Pixels& p, Random& r) {
  // The stone fills the tile first; the plate then takes over rows 0 to 2.
  veined_stone(p, r, kStoneColours.mid, kStoneColours.light, kStoneColours.dark);
  fill(p, 2, 13, 0, 0, 0xFFB0A8BA);
  fill(p, 3, 12, 1, 1, 0xFF8C8490);
  plot_all(p, {{2, 1}, {13, 1}}, 0xFF3A3540);
  fill(p, 2, 13, 2, 2, 0xFF5C5560);
}

void gate(Pixels& p, Random& r) {
  // The return type is written out because the branches return both a signed 0 and unsigned
  // colours, which deduction would reject.
  each(p, [&](int x, int y) -> std::uint32_t {
    const double u = (x - 7.5) / 7.5;
    const double w = (y - 8.5) / 7.5;
    // Distance from (7.5, 8.5) in units of the 7.5-pixel radius: from 1 on the pixel is
    // transparent, above 0.78 it is plain dark rim, and inside 0.4 it is the bright core. Just the
    // inner two zones are jittered.
    const double q = std::sqrt(u * u + w * w);
    if (q >= 1) return 0;
    if (q > 0.78) return 0xFF2A2427;
    return jitter(q < 0.4 ? 0xFFFF8A8F : 0xFFB3232B, 0.15, r);
  });
}

void crate(Pixels& p, Random& r) {
  each(p, [&](int x, int y) {
    std::uint32_t colour;
    if (x <= 1 || x >= 14 || y <= 1 || y >= 14) {
      colour = 0xFF5A3A28;
    } else if (std::abs(x - y) <= 1 || x + y == 15) {
      colour = 0xFF7E5234;
    } else {
      colour = (y & 4) != 0 ? 0xFF8A5A3A : 0xFF9A6A45;
    }
    return jitter(colour, 0.05, r);
  });
  plot_all(p, {{1, 1}, {14, 1}, {1, 14}, {14, 14}}, 0xFFC9C0B8);
}

void rune_slab(Pixels& p, Random& r, bool lit) {
  // The slab reaches the bottom row, so outline frames the top and both sides but has no room
  // below.
  fill_jittered(p, 2, 13, 4, 15, lit ? rgb(90, 58, 48) : rgb(72, 66, 76), 0.05, r);
  outline(p);
}

void tablet(Pixels& p, Random& r) {
  fill_jittered(p, 3, 12, 2, 3, rgb(110, 103, 114), 0.05, r);
  fill_jittered(p, 3, 12, 4, 15, rgb(87, 81, 92), 0.05, r);
  outline(p);
}

void chest(Pixels& p, Random& r, bool open) {
  constexpr std::uint32_t kLight = rgb(176, 122, 80);
  constexpr std::uint32_t kWood = rgb(138, 90, 58);
  if (open) {
    // The lid covers rows 4 and 5 and the body starts at row 9. In the gap, outline darkens rows 6
    // and 8 and leaves row 7 transparent.
    fill(p, 1, 14, 4, 4, 0xFF6A4630);
    fill(p, 1, 14, 5, 5, 0xFF8A5A3A);
    fill_jittered(p, 1, 14, 9, 9, kLight, 0.05, r);
    fill(p, 1, 14, 10, 10, 0xFF1A1010);
    fill(p, 1, 14, 11, 11, 0xFFE0B040);
    fill_jittered(p, 1, 14, 12, 15, kWood, 0.05, r);
    plot_all(p, {{7, 12}, {8, 12}}, 0xFFFFE08A);
  } else {
    fill_jittered(p, 1, 14, 5, 5, kLight, 0.05, r);
    fill_jittered(p, 1, 14, 6, 15, kWood, 0.05, r);
    // The band goes over wood already painted on row 9, so it has to come after the body.
    fill(p, 1, 14, 9, 9, 0xFFE0B040);
    plot_all(p, {{7, 10}, {8, 10}}, 0xFFFFE08A);
  }
  outline(p);
}

void workbench(Pixels& p, Random& r) {
  for (int x = 1; x <= 14; ++x) {
    plot(p, x, 6, jitter(rgb(154, 106, 69), 0.06, r));
    plot(p, x, 7, jitter(rgb(122, 80, 52), 0.06, r));
  }
  static constexpr Rect kLegs[] = {{2, 2, 8, 15, 0xFF5A3A28}, {3, 3, 8, 15, 0xFF4A3022}, {12, 12, 8, 15, 0xFF5A3A28},
                                   {13, 13, 8, 15, 0xFF4A3022}, {4, 7, 5, 5, 0xFFB9B4BE}};
  fill_all(p, kLegs);
  outline(p);
}

void platform(Pixels& p, Random& r) {
  // No outline follows, so the space between and beside the posts stays transparent and the top
  // runs to both side edges.
  fill_jittered(p, 0, 15, 0, 0, rgb(168, 112, 72), 0.05, r);
  fill_jittered(p, 0, 15, 1, 2, rgb(138, 90, 58), 0.05, r);
  static constexpr Rect kFrame[] = {{0, 15, 3, 3, 0xFF4A3022}, {2, 2, 4, 7, 0xFF4A3022}, {13, 13, 4, 7, 0xFF4A3022}};
  fill_all(p, kFrame);
}

void map(Pixels& p, Random& r, std::uint32_t mark) {
  fill_jittered(p, 2, 13, 3, 12, rgb(230, 214, 180), 0.04, r);
  plot_all(p, {{4, 10}, {5, 9}, {6, 8}, {7, 7}, {8, 6}, {9, 6}}, 0xFF8A6A4A);
  // Five pixels make a cross centred on (11, 8), just past the end of the path.
  plot_all(p, {{10, 7}, {12, 7}, {11, 8}, {10, 9}, {12, 9}}, mark);
  outline(p);
}

void torch(Pixels& p) {
  static constexpr Rect kTorch[] = {{7, 7, 7, 14, 0xFF6A4630}, {8, 8, 7, 14, 0xFF4A3022}, {8, 8, 3, 3, 0xFFFF8A3D},
                                    {7, 7, 6, 6, 0xFFFF8A3D},  {7, 7, 4, 4, 0xFFFF6B3D},  {8, 8, 4, 4, 0xFFFFE9B0},
                                    {7, 7, 5, 5, 0xFFFFD27A},  {8, 8, 6, 6, 0xFFFFD27A},  {8, 8, 5, 5, 0xFFFFB347}};
  fill_all(p, kTorch);
  outline(p);
}

void key(Pixels& p) {
  static constexpr Point kKey[] = {{7, 2}, {8, 2}, {6, 3}, {9, 3},  {6, 4},  {9, 4},  {7, 5},  {8, 5}, {7, 6},
                                   {7, 7}, {7, 8}, {7, 9}, {8, 9}, {7, 10}, {7, 11}, {8, 11}, {9, 11}};
  for (const Point& pt : kKey) {
    plot(p, pt.x, pt.y, 0xFFC9A8FF);
    // The darker pixel on the right is overwritten when the next point sits there, so points
    // within a row must be listed from left to right.
    plot(p, pt.x + 1, pt.y, 0xFF8A5AE0);
  }
  outline(p);
}

void spikes(Pixels& p) {
  constexpr std::uint32_t kTip = 0xFFE4DCDC;
  constexpr std::uint32_t kBody = 0xFF9A949E;
  // Each base spans x - 1 to x + 1, so the last spike ends exactly at column 15; fill would not
  // clip a wider one.
  for (const int x : {2, 6, 10, 14}) {
    fill(p, x, x, 6, 8, kTip);
    plot(p, x, 9, kBody);
    fill(p, x - 1, x + 1, 10, 13, kBody);
  }
  fill(p, 0, 15, 14, 14, kBody);
  fill(p, 0, 15, 15, 15, 0xFF48424C);
}

void lever(Pixels& p, bool pulled) {
  fill(p, 4, 11, 14, 14, 0xFF5C5560);
  fill(p, 4, 11, 15, 15, 0xFF3A3540);
  // The stick leans from its foot at (8, 12..13) toward the knob.
  const int lean = pulled ? 1 : -1;
  constexpr std::uint32_t kStick = 0xFF8A5A3A;
  fill(p, 8, 8, 12, 13, kStick);
  // Every step moves one column towards the lean and two rows up. Pulled, the stick ends at (11,
  // 7); otherwise it ends at (5, 7), and the knob joins it from row 6.
  fill(p, 8 + lean, 8 + lean, 10, 11, kStick);
  fill(p, 8 + 2 * lean, 8 + 2 * lean, 8, 9, kStick);
  plot(p, 8 + 3 * lean, 7, kStick);
  if (pulled) {
    plot(p, 11, 5, 0xFF9AF5CF);
    fill(p, 11, 12, 6, 6, 0xFF3DDC97);
  } else {
    plot(p, 5, 5, 0xFFFF7A80);
    fill(p, 5, 6, 6, 6, 0xFFD7262D);
  }
  outline(p);
}

void anvil(Pixels& p) {
  static constexpr Rect kAnvil[] = {{1, 14, 6, 6, 0xFF8C8490},   {1, 14, 7, 7, 0xFF6E6772},  {1, 14, 8, 8, 0xFF5C5560},
                                    {3, 12, 13, 13, 0xFF5C5560}, {5, 10, 9, 12, 0xFF48424C}, {3, 12, 14, 14, 0xFF3A3540}};
  fill_all(p, kAnvil);
  outline(p);
}

void thornstalk(Pixels& p) {
  static constexpr Rect kStalk[] = {{7, 7, 3, 15, 0xFF5F7A3A},  {4, 4, 6, 8, 0xFF5F7A3A},   {4, 5, 9, 9, 0xFF5F7A3A},
                                    {11, 11, 8, 10, 0xFF5F7A3A}, {10, 11, 11, 11, 0xFF5F7A3A}, {8, 8, 3, 15, 0xFF465E2A}};
  fill_all(p, kStalk);
  // Thorns go on before the outline, so they are framed together with the stalk.
  plot_all(p, {{9, 3}, {6, 6}, {9, 9}, {6, 12}, {9, 15}}, 0xFFD8D0B0);
  outline(p);
}

void brazier(Pixels& p, bool lit) {
  static constexpr Rect kBowl[] = {{2, 13, 7, 7, 0xFF8C8490},   {2, 13, 8, 8, 0xFF6E6772},  {3, 12, 9, 9, 0xFF5C5560},
                                   {7, 7, 11, 14, 0xFF5C5560},  {4, 11, 10, 10, 0xFF48424C}, {4, 11, 15, 15, 0xFF48424C},
                                   {8, 8, 11, 14, 0xFF3A3540}};
  fill_all(p, kBowl);
  // The row directly above the bowl holds dark coals when unlit; when lit, it alternates orange on
  // even columns and yellow on odd ones.
  for (int x = 4; x <= 11; ++x) plot(p, x, 6, !lit ? 0xFF2A2427 : x % 2 == 0 ? 0xFFFF8A2E : 0xFFFFE08A);
  outline(p);
}

void stick(Pixels& p) {
  // Both lines run from their left end.
  line(p, 3, 13, 12, 4, 0xFF6A4630);
  // Starting one column to the right makes this a darker lower edge for the first line, and the
  // stick becomes two pixels thick.
  line(p, 4, 13, 12, 5, 0xFF4A3022);
  outline(p);
}

void sinew(Pixels& p) {
  static constexpr Rect kSinew[] = {{8, 9, 6, 6, 0xFFD8C8B0},  {7, 7, 7, 7, 0xFFD8C8B0},   {3, 3, 8, 8, 0xFFD8C8B0},
                                    {10, 10, 8, 8, 0xFFD8C8B0}, {6, 6, 9, 9, 0xFFD8C8B0},   {4, 5, 10, 10, 0xFFD8C8B0},
                                    {11, 12, 10, 10, 0xFFD8C8B0}};
  fill_all(p, kSinew);
  outline(p);
}

void arrow(Pixels& p) {
  line(p, 2, 13, 12, 3, 0xFF8A5A3A);
  // The head comes after the shaft because (12, 3) is also the shaft's last point and must end up
  // metal.
  plot_all(p, {{12, 2}, {13, 2}, {12, 3}}, 0xFFC9C0B8);
  plot(p, 13, 3, 0xFF8C8480);
  plot_all(p, {{2, 12}, {1, 13}, {3, 14}}, 0xFFF4EFEE);
  outline(p);
}

void potion(Pixels& p, std::uint32_t liquid) {
  const std::uint32_t shine = scaled(liquid, 1.4);
  // The list is built on each call because it depends on the liquid. The left columns use the
  // brighter shade, whose channels stop at 255.
  const Rect bottle[] = {{7, 8, 2, 2, 0xFF8A5A3A},  {7, 7, 3, 5, 0xFFDDE8EE}, {6, 9, 7, 7, 0xFFDDE8EE},
                         {8, 8, 3, 5, 0xFFB8C8D0},  {5, 6, 8, 8, shine},      {4, 6, 9, 10, shine},
                         {7, 10, 8, 8, liquid},     {7, 11, 9, 10, liquid},   {4, 11, 11, 12, liquid},
                         {5, 10, 13, 13, liquid},   {6, 9, 14, 14, liquid}};
  fill_all(p, bottle);
  outline(p);
}

void heart(Pixels& p) {
  static constexpr Rect kHeart[] = {{4, 6, 3, 6, 0xFFFF9AA0}, {7, 11, 3, 6, 0xFFD7262D}, {4, 11, 7, 7, 0xFFD7262D},
                                    {5, 10, 8, 8, 0xFFD7262D}, {6, 9, 9, 9, 0xFFD7262D},  {7, 8, 10, 11, 0xFFD7262D}};
  fill_all(p, kHeart);
  outline(p);
}

void feather(Pixels& p) {
  down_left(p, 12, 2, 10, 0xFFD8D0D0);
  down_left(p, 13, 3, 8, 0xFFF4EFEE);
  down_left(p, 14, 3, 10, 0xFFB8B0B0);
  // The quill carries on the middle stroke, which ends at (6, 10). Between the first two strokes
  // one diagonal stays empty, and outline turns it into a dark line.
  down_left(p, 5, 11, 4, 0xFF8A8590);
  outline(p);
}

void maul(Pixels& p) {
  // The handle goes first, so the head covers its upper end at (9, 7) and (10, 7).
  line(p, 2, 14, 9, 7, 0xFF5A3A28);
  line(p, 3, 14, 10, 7, 0xFF3A261C);
  const Palette ember = palette("ember");
  const Rect head[] = {{11, 12, 1, 1, ember.light}, {10, 13, 2, 2, ember.light}, {9, 14, 3, 3, ember.light},
                       {9, 10, 4, 4, ember.mid},    {12, 13, 4, 4, ember.mid},   {8, 9, 5, 5, ember.mid},
                       {11, 12, 5, 5, ember.mid},   {14, 14, 5, 5, ember.mid},   {8, 8, 6, 6, ember.mid},
                       {10, 11, 6, 6, ember.mid},   {13, 14, 6, 6, ember.mid},   {9, 10, 7, 7, ember.mid},
                       {12, 13, 7, 7, ember.mid},   {11, 12, 8, 8, ember.mid}};
  fill_all(p, head);
  // These bright pixels fill the columns that the rectangles leave open: row 4 has ember at 9, 10,
  // 12 and 13, and sparks at 8, 11 and 14.
  plot_all(p, {{8, 4}, {11, 4}, {14, 4}, {10, 5}, {13, 5}, {9, 6}, {12, 6}, {11, 7}, {14, 7}, {10, 8}, {13, 8}},
           0xFFFFE08A);
  outline(p);
}

}  // namespace dori_world::items::pictures
