// The creature painters, one per family. Each paints its parts in order,
// later fills over earlier ones, and ends with the outline. Compiled
// without contraction of a * b + c.

#include <cstdlib>

#include "dori/world/items/kit.hpp"
#include "dori/world/mob_art.hpp"

namespace dori_world::mob_art {

namespace {

using items::round_half_up;

// The ramps list four shades from the darkest at index 0 to the lightest at index 3. Body ellipses
// take them in this order, while torso_bands wants the reverse.
constexpr Ramp kRedSlime{0xFF4A0E14, 0xFF8A1A22, 0xFFC42A33, 0xFFFF6B70};
constexpr Ramp kMagmaSlime{0xFF5A1A0A, 0xFFA8320E, 0xFFFF6A2A, 0xFFFFC27A};
constexpr Ramp kPaleSlime{0xFF5A5246, 0xFF9A8E78, 0xFFD8CCB4, 0xFFF4EBDA};
constexpr Ramp kBatBody{0xFF140E18, 0xFF2A1E30, 0xFF3E2E48, 0xFF5E4870};
constexpr Ramp kBatWing{0xFF1E1424, 0xFF3A2844, 0xFF56405E, 0xFF74587E};
constexpr Ramp kSand{0xFF4A3A22, 0xFF7E6238, 0xFFB0905A, 0xFFE2C08A};
constexpr Ramp kFrost{0xFF2E5266, 0xFF4E7A92, 0xFF86AFC4, 0xFFE4F0F6};
constexpr Ramp kVoid{0xFF1E1036, 0xFF3A1E6A, 0xFF6E3FD0, 0xFFB48CFF};
constexpr Ramp kRot{0xFF2E3A26, 0xFF4E5E3A, 0xFF6E8A5A, 0xFF9AB07E};
constexpr Ramp kBone{0xFF6E6656, 0xFF9A8E78, 0xFFCFC4AE, 0xFFF4EBDA};
constexpr Ramp kDusk{0xFF0A0614, 0xFF1E1036, 0xFF2E1A52, 0xFF4A2E80};
constexpr Ramp kEmber{0xFF3A0E06, 0xFF7A2410, 0xFFC8401A, 0xFFFF7A40};
constexpr Ramp kTraderHood{0xFF1E140E, 0xFF3A2A20, 0xFF5A3E2A, 0xFF7A5A3E};
constexpr Ramp kSkin{0xFF6A4030, 0xFF9A6448, 0xFFC98E6A, 0xFFE8B896};
// The position is the outfit number that villager works out. It also picks how the head is
// painted, so swapping rows pairs a tunic with a different head.
constexpr Ramp kTunics[3] = {
    {0xFF1E3418, 0xFF2E5226, 0xFF467A3A, 0xFF6EA05A},  // green
    {0xFF14243A, 0xFF22406A, 0xFF3A6496, 0xFF6A92C0},  // blue
    {0xFF3A2410, 0xFF6A4218, 0xFF9A6A28, 0xFFC99A4A},  // ochre
};
constexpr Ramp kBanditHood{0xFF120E0C, 0xFF221A16, 0xFF362A22, 0xFF4E3E32};

// The fraction dropped toward zero.
int truncated(double v) { return static_cast<int>(v); }

// The walkers' and bandits' stride: 0 standing, +2 crossed, -2 apart.
int stride(std::int32_t frame) { return frame == 0 ? 0 : frame == 1 ? 2 : -2; }


// One 18-wide torso row band: columns 5-6, 7-9, 10 and 11-12.
void torso_bands(Buffer& b, int y0, int y1, const Ramp& lightest_first) {
  b.fill(5, 6, y0, y1, lightest_first[0]);
  b.fill(7, 9, y0, y1, lightest_first[1]);
  b.fill(10, 10, y0, y1, lightest_first[2]);
  b.fill(11, 12, y0, y1, lightest_first[3]);
}

// The frame sets how tall the body stands: 0 is flat and wide, 1 lies in between, any other is
// tall and narrow. Face and markings are placed from the centre cy, so they ride along with the
// body. Kinds other than 9 and 10 use the red ramp and get no marking.
Buffer slime(std::int32_t kind, std::int32_t frame) {
  const Ramp& p = kind == 9 ? kMagmaSlime : kind == 10 ? kPaleSlime : kRedSlime;
  Buffer b(22, 18);
  const double rx = frame == 0 ? 10 : frame == 1 ? 8.5 : 7;
  const double ry = frame == 0 ? 5.5 : frame == 1 ? 7 : 8.5;
  // Keeps the lower edge at 17.5 in each frame, so the body stretches upward from the ground: ry
  // of 5.5, 7 and 8.5 puts the centre at 12, 10.5 and 9.
  const double cy = 17.5 - ry;
  shaded_ellipse(b, p, 11, cy, rx, ry, 0.75);
  for (int x = 0; x < b.width; ++x) {
    // A value of 0 is an unpainted pixel, so the darkest shade lands only where the body reaches
    // the last row.
    if (b.get(x, 17) != 0) b.set(x, 17, p[0]);
  }
  shaded_ellipse(b, Ramp{p[0], p[0], p[1], p[1]}, 11.5, cy + 0.25 * ry, 0.45 * rx, 0.4 * ry, 1);
  if (kind == 9) {
    // Rows count from the centre: t is 12 in frame 0 and 9 in the tall frame, so the lowest crack
    // pixel lies at row 16 or 13.
    const int t = truncated(cy);
    const int cracks[8][2] = {{6, 2}, {7, 2}, {8, 3}, {9, 4}, {13, 1}, {13, 2}, {14, 3}, {15, 4}};
    for (const auto& c : cracks) b.set(c[0], t + c[1], 0xFFFFE08A);
  } else if (kind == 10) {
    const int t = truncated(cy + 1);
    b.fill(9, 13, t, t + 3, 0xFF6E6656);
    const int r = truncated(cy + 2);
    b.set(10, r, 0xFF2A2420);
    b.set(12, r, 0xFF2A2420);
    b.fill(10, 12, truncated(cy + 5), truncated(cy + 5), 0xFF6E6656);
  }
  const int e = round_half_up(cy - 0.15 * ry);
  eye(b, 8, e);
  eye(b, 13, e);
  b.set(7, truncated(cy - 0.55 * ry), 0xFFFFFFFF);
  b.set(8, truncated(cy - 0.6 * ry), p[3]);
  outline(b, 0xFF120708);
  return b;
}

// Frame 0 raises the wings, any other frame lowers them. Body and face are the same in both and
// come after the wings, to cover their roots.
Buffer bat(std::int32_t frame) {
  Buffer b(26, 14);
  const bool up = frame == 0;
  const int shoulder = up ? 3 : 7;
  for (const int side : {-1, 1}) {
    // The roots lie three columns either side of column 13, so one loop serves both wings: x runs
    // from 10 down to 1 and from 16 up to 25, the last column.
    const int root = side < 0 ? 10 : 16;
    for (int i = 0; i <= 9; ++i) {
      const int x = root + side * i;
      const int top = up ? i / 3 + 1 : i / 4 + 6;
      // Every third column hangs lower, to row 8 instead of 6 when raised, which gives the lower
      // edge its points.
      const int bottom = up ? (i % 3 == 0 ? 8 : 6) : (i % 3 == 0 ? 11 : 10);
      for (int r = top; r <= bottom && r <= 13; ++r) {
        // Shades a column from index 1 at the top to 3 at the bottom. With raised wings, i = 1
        // covers rows 1 to 6 and gets 1, 1, 2, 2, 3 and then 4, which min cuts to 3. The max keeps
        // the divisor above 0 should top and bottom meet.
        b.set(x, r, kBatWing[static_cast<std::size_t>(std::min(1 + 3 * (r - top) / std::max(bottom - top, 1), 3))]);
      }
      if (i % 3 == 0) line(b, root, shoulder, x, top, kBatBody[0]);
    }
  }
  shaded_ellipse(b, kBatBody, 13, 7, 4, 4.2, 1);
  for (const auto& [x, y] : {std::pair{10, 2}, {11, 3}, {16, 2}, {15, 3}}) b.set(x, y, kBatBody[2]);
  b.points({{11, 6}, {15, 6}}, 0xFFFF4A52);
  b.points({{12, 9}, {14, 9}}, 0xFFF4EFEE);
  outline(b, 0xFF08050A);
  return b;
}

Buffer crawler(std::int32_t frame) {
  const Ramp& s = kSand;
  Buffer b(30, 16);
  const bool even = frame % 2 == 0;
  for (const int h : {9, 14, 19}) {
    b.fill(h, h + 1, 11, 12, s[0]);
    // The middle legs step against the outer two. In an even frame h = 14 gives true != true,
    // hence the second stance, while 9 and 19 take the first; an odd frame swaps them.
    const bool stance_a = (h == 14) != even;
    if (stance_a) {
      for (const auto& [x, y] : {std::pair{h - 1, 13}, {h - 1, 14}, {h - 2, 15}, {h + 2, 13}, {h + 3, 14}}) {
        b.set(x, y, s[0]);
      }
    } else {
      for (const auto& [x, y] : {std::pair{h - 1, 13}, {h - 2, 14}, {h + 2, 13}, {h + 2, 14}, {h + 3, 15}}) {
        b.set(x, y, s[0]);
      }
    }
  }
  shaded_ellipse(b, s, 15, 10, 8, 3.2, 1);
  // Six small ellipses, close enough to join up, climb from the rear of the body to row 2 and bend
  // forward; the two pixels after them form the tip.
  for (const auto& [x, y] : {std::pair{7, 9}, {5, 7}, {4, 5}, {5, 3}, {7, 2}, {9, 2}}) {
    shaded_ellipse(b, s, x, y, 1.6, 1.4, 1);
  }
  b.set(10, 3, 0xFFF4EBDA);
  b.set(11, 3, 0xFF2A1A10);
  shaded_ellipse(b, s, 25, 8, 2.4, 1.8, 1);
  b.set(27, 7, s[3]);
  b.set(27, 9, s[0]);
  b.set(22, 8, 0xFFF4EFEE);
  b.set(22, 9, 0xFF1A1010);
  outline(b, 0xFF1A120A);
  return b;
}

Buffer wisp(std::int32_t kind, std::int32_t frame) {
  const Ramp& p = kind == 8 ? kVoid : kFrost;
  Buffer b(16, 20);
  // Shifts the trailing rows one column to the right in frame 0. Rows 12, 15 and 18 stay fixed, so
  // the tail wavers instead of moving as a block.
  const int o = frame == 0 ? 1 : 0;
  shaded_ellipse(b, p, 8, 7, 5.5, 5.5, 0.9);
  b.fill(4, 12, 12, 12, p[2]);
  b.fill(4 + o, 12 + o, 13, 13, p[2]);
  b.fill(4 + o, 10 + o, 14, 14, p[2]);
  b.fill(5, 11, 15, 15, p[1]);
  b.fill(6 + o, 10 + o, 16, 16, p[1]);
  b.fill(5 + o, 9 + o, 17, 17, p[1]);
  b.fill(7, 9, 18, 18, p[0]);
  b.fill(7 + o, 9 + o, 19, 19, p[0]);
  shaded_ellipse(b, Ramp{p[2], p[3], p[3], 0xFFFFFFFF}, 8, 7, 2.5, 2.5, 1);
  if (kind == 8) {
    for (const auto& [x, y] : {std::pair{6, 6}, {7, 6}, {9, 6}, {6, 7}, {7, 7}, {9, 7}}) b.set(x, y, 0xFFEADCFF);
    b.points({{8, 6}, {8, 7}}, 0xFF1A0A30);
    outline(b, 0xFF0A0418);
  } else {
    b.points({{6, 6}, {10, 6}}, 0xFF1E3442);
    outline(b, 0xFF14222C);
  }
  return b;
}

// Frame 0 paints raised wings in steps, any other frame spread ones. Both fill columns 2 to 9 and
// 17 to 24, and the body painted afterwards overlaps their inner ends.
Buffer fire_bird(std::int32_t frame) {
  const Ramp& e = kEmber;
  Buffer b(26, 24);
  if (frame == 0) {
    // Four steps of two columns: the left column, the top row, the last row.
    const int steps[4][3] = {{8, 3, 7}, {6, 4, 7}, {4, 5, 8}, {2, 6, 8}};
    for (const int mirror : {0, 1}) {
      const auto at = [&](int x) { return mirror == 0 ? x : 26 - x; };
      for (const auto& [x, top, last] : steps) {
        for (const int c : {x, x + 1}) {
          b.set(at(c), top, e[1]);
          b.column(at(c), top + 1, last, e[0]);
        }
      }
      b.set(at(7), 8, e[0]);
    }
  } else {
    for (int i = 0; i <= 7; ++i) {
      // The top edge drops a row every three columns while the last row stays 13, so the wing
      // narrows toward its tip.
      const int t = 9 + i / 3;
      for (const int x : {9 - i, 17 + i}) {
        b.set(x, t, e[1]);
        b.column(x, t + 1, 13, e[0]);
      }
    }
  }
  shaded_ellipse(b, e, 13, 13, 4.5, 6, 1);
  shaded_ellipse(b, e, 13, 6, 4, 3.6, 1);
  b.points({{10, 2}, {16, 2}}, 0xFF2A0A04);
  b.points({{10, 3}, {16, 3}}, 0xFF3A140A);
  b.points({{11, 6}, {15, 6}}, 0xFFFFE08A);
  b.fill(12, 14, 8, 8, 0xFF2A0A04);
  for (const auto& [x, y] : {std::pair{13, 19}, {13, 20}, {14, 21}, {14, 22}, {15, 23}}) b.set(x, y, e[1]);
  b.set(16, 23, 0xFFFFC27A);
  outline(b, 0xFF1A0402);
  return b;
}

// Kinds 5 and 7: arms of two columns hanging beside the torso, a hand
// under the outer column; frame 1 lowers the left arm a row, frame 2 the
// right.
void hanging_arms(Buffer& b, std::int32_t frame, std::uint32_t outer, std::uint32_t inner) {
  for (const int side : {0, 1}) {
    const int dy = frame == 1 + side ? 1 : 0;
    const int x = side == 0 ? 3 : 13;
    b.column(x, 12 + dy, 20 + dy, outer);
    b.column(x + 1, 12 + dy, 21 + dy, inner);
    b.set(x, 21 + dy, inner);
  }
}

// The legs are common to the kinds; torso and head are not. Any kind but 4 and 5 takes the last
// branch, which paint uses for 7. Kind 4 holds its arms straight out, so its frames differ in the
// legs alone.
Buffer walker(std::int32_t kind, std::int32_t frame) {
  struct Legs {
    std::uint32_t light, mid, dark;
  };
  const Legs legs = kind == 4   ? Legs{0xFF52495A, 0xFF3A3540, 0xFF16121A}
                    : kind == 5 ? Legs{0xFFF4EBDA, 0xFFCFC4AE, 0xFF6E6656}
                                : Legs{0xFF4A2E80, 0xFF2E1A52, 0xFF0A0614};
  Buffer b(18, 34);
  // With s = 2 the first leg fills columns 8 to 10 and the second 7 to 9, so they cross and the
  // second covers the first; with -2 they stand at 4 to 6 and 11 to 13.
  const int s = stride(frame);
  b.column(6 + s, 22, 32, legs.light);
  b.column(7 + s, 22, 32, legs.mid);
  b.column(8 + s, 22, 33, legs.dark);
  b.set(6 + s, 33, legs.dark);
  b.set(7 + s, 33, legs.dark);
  b.column(9 - s, 22, 32, legs.light);
  b.column(10 - s, 22, 32, legs.mid);
  b.column(11 - s, 22, 32, legs.dark);
  b.fill(9 - s, 11 - s, 33, 33, legs.dark);
  if (kind == 4) {
    torso_bands(b, 12, 20, Ramp{0xFF52495A, 0xFF3A3540, 0xFF26222C, 0xFF16121A});
    b.points({{7, 15}, {10, 18}}, 0xFF6E8A5A);
    b.fill(11, 17, 13, 14, 0xFF6E8A5A);
    b.fill(11, 17, 15, 15, 0xFF2E3A26);
    b.fill(5, 12, 21, 21, 0xFF3A2A20);
    b.fill(5, 12, 22, 22, legs.dark);
    shaded_ellipse(b, kRot, 9, 6.5, 4.2, 4.6, 1);
    b.points({{7, 6}, {11, 6}}, 0xFFE0333A);
    b.fill(7, 10, 9, 9, 0xFF2E3A26);
  } else if (kind == 5) {
    hanging_arms(b, frame, 0xFFF4EBDA, 0xFF6E6656);
    b.column(8, 12, 20, 0xFFF4EBDA);
    b.column(9, 12, 20, 0xFF6E6656);
    b.fill(5, 12, 13, 13, 0xFFF4EBDA);
    for (const int y : {15, 17, 19}) b.fill(5, 12, y, y, 0xFFCFC4AE);
    b.fill(5, 12, 21, 22, 0xFF9A8E78);
    shaded_ellipse(b, kBone, 9, 6.5, 4.2, 4.6, 1);
    b.fill(7, 8, 6, 7, 0xFF1A1410);
    b.fill(10, 11, 6, 7, 0xFF1A1410);
    for (const int x : {7, 9, 11}) b.set(x, 9, 0xFF6E6656);
    for (const int x : {8, 10}) b.set(x, 9, 0xFF1A1410);
  } else {
    hanging_arms(b, frame, 0xFF4A2E80, 0xFF0A0614);
    torso_bands(b, 12, 21, Ramp{0xFF4A2E80, 0xFF2E1A52, 0xFF1E1036, 0xFF0A0614});
    b.fill(5, 12, 22, 22, 0xFF0A0614);
    shaded_ellipse(b, kDusk, 9, 6.5, 4.2, 4.6, 1);
    shaded_ellipse(b, kDusk, 9, 6, 5.2, 5.6, 0.9);
    b.points({{7, 7}, {11, 7}}, 0xFFC9A8FF);
    b.points({{2, 12}, {15, 13}}, 0xFF2E1A52);
    b.set(16, 11, 0xFF1E1036);
  }
  outline(b, 0xFF0A080C);
  return b;
}

Buffer trader(std::int32_t frame) {
  Buffer b(20, 36);
  b.fill(4, 6, 12, 33, 0xFF7A5A3E);
  b.fill(7, 10, 12, 33, 0xFF5A3E2A);
  b.fill(11, 13, 12, 33, 0xFF3A2A20);
  b.fill(14, 15, 12, 33, 0xFF1E140E);
  b.column(3, 26, 34, 0xFF3A2A20);
  b.column(16, 26, 34, 0xFF1E140E);
  b.fill(4, 15, 34, 34, 0xFF1E140E);
  shaded_ellipse(b, kTraderHood, 10, 7, 5.5, 6, 0.9);
  b.fill(7, 12, 7, 10, 0xFF120A08);
  b.points({{9, 8}, {11, 8}}, 0xFFFFD27A);
  b.fill(5, 6, 15, 17, 0xFFE6D6B4);
  b.fill(3, 4, 16, 17, 0xFFE6D6B4);
  b.fill(2, 7, 18, 18, 0xFFC9A46A);
  b.fill(2, 7, 19, 24, 0xFFB08A55);
  b.points({{15, 14}, {15, 15}, {16, 16}}, 0xFF8A8590);
  b.fill(16, 18, 17, 17, 0xFF5C5560);
  // The frame changes nothing but this colour; the figure itself stands still.
  b.fill(16, 18, 18, 21, frame == 0 ? 0xFFFFC04A : 0xFFFFD27A);
  b.set(17, 19, 0xFFFFF4D0);
  outline(b, 0xFF0E0806);
  return b;
}

// A non-negative remainder.
int floor_mod(std::int32_t a, int m) { return ((a % m) + m) % m; }

// The frame packs two numbers: the tens choose the outfit and the last digit the pose. Frame 21
// gives outfit 2 in pose 1, frame 32 gives outfit 0 in pose 2.
Buffer villager(std::int32_t frame) {
  // Frames below -9 are not meant to come; they are painted as the outfit
  // the floor remainder gives rather than read outside the table.
  const int outfit = floor_mod(frame / 10, 3);
  const int pose = frame % 10;
  const Ramp& t = kTunics[outfit];
  // A pose past 2 strides like pose 2 but lowers neither arm, since left and right below test for
  // exactly 1 and 2.
  const int s = pose == 0 ? 0 : pose == 1 ? 2 : -2;
  Buffer b(18, 34);
  const std::uint32_t trousers[3] = {0xFF62503A, 0xFF4A3828, 0xFF1E1610};
  for (int i = 0; i < 3; ++i) b.column(6 + s + i, 23, 32, trousers[i]);
  for (int i = 0; i < 3; ++i) b.column(9 - s + i, 23, 32, trousers[i]);
  b.fill(5 + s, 8 + s, 33, 33, 0xFF120A06);
  b.fill(9 - s, 12 - s, 33, 33, 0xFF120A06);
  const Ramp bands{t[3], t[2], t[1], t[0]};
  torso_bands(b, 12, 20, bands);
  // Row 21 is left out of the torso for the belt painted there next.
  torso_bands(b, 22, 22, bands);
  b.fill(5, 12, 23, 23, t[0]);
  b.fill(5, 8, 21, 21, 0xFF3A2410);
  b.fill(10, 12, 21, 21, 0xFF3A2410);
  b.set(9, 21, 0xFFE0B040);
  const int left = pose == 1 ? 1 : 0;
  b.column(3, 13 + left, 20 + left, t[3]);
  b.column(4, 13 + left, 21 + left, t[0]);
  b.set(3, 21 + left, t[0]);
  b.set(3, 22 + left, 0xFFC98E6A);
  const int right = pose == 2 ? 1 : 0;
  b.column(13, 13 + right, 20 + right, t[3]);
  b.column(14, 13 + right, 21 + right, t[0]);
  b.set(13, 21 + right, t[0]);
  b.set(14, 22 + right, 0xFFC98E6A);
  shaded_ellipse(b, kSkin, 9, 7, 4, 4.4, 1);
  b.points({{7, 7}, {11, 7}}, 0xFF1A1010);
  // Outfit 2 has its mouth at column 8, the gap that the beard below leaves open in row 9.
  b.set(outfit == 2 ? 8 : 9, 9, 0xFF6A4030);
  if (outfit == 0) {
    b.fill(5, 13, 1, 1, 0xFFE0B860);
    b.fill(5, 13, 2, 2, 0xFF8E6A2A);
    b.fill(3, 15, 3, 3, 0xFFC9A04A);
  } else if (outfit == 1) {
    shaded_ellipse(b, t, 9, 6, 5, 5, 0.9);
    // The hood has just covered the first face, so a narrower one follows, with the eyes at
    // columns 8 and 10 instead of 7 and 11.
    shaded_ellipse(b, kSkin, 9, 7.5, 3.2, 3.2, 1);
    b.points({{8, 7}, {10, 7}}, 0xFF1A1010);
  } else {
    b.fill(6, 12, 2, 2, 0xFF9A6448);
    b.fill(6, 7, 9, 12, 0xFFD8D0C8);
    b.fill(9, 12, 9, 12, 0xFFD8D0C8);
    b.column(8, 10, 12, 0xFFD8D0C8);
    b.fill(7, 11, 13, 13, 0xFFB8B0A8);
  }
  outline(b, 0xFF0A0806);
  return b;
}

// Kind 14 gets a bow and a pack at its back, any other kind a blade; the rest of the figure is
// common.
Buffer bandit(std::int32_t kind, std::int32_t frame) {
  const Ramp& h = kBanditHood;
  Buffer b(20, 34);
  const int s = stride(frame);
  if (kind == 14) {
    b.fill(2, 4, 12, 12, 0xFF5A3A28);
    b.fill(2, 3, 13, 20, 0xFF5A3A28);
    b.points({{4, 10}, {2, 11}}, 0xFFE8E0D0);
  }
  const std::uint32_t leg[3] = {h[3], h[2], h[0]};
  for (int i = 0; i < 3; ++i) b.column(7 + s + i, 24, 32, leg[i]);
  for (int i = 0; i < 3; ++i) b.column(10 - s + i, 24, 32, leg[i]);
  b.fill(7 + s, 9 + s, 33, 33, h[0]);
  b.fill(10 - s, 12 - s, 33, 33, h[0]);
  b.fill(6, 7, 12, 22, h[3]);
  b.fill(8, 10, 12, 22, h[2]);
  b.fill(11, 11, 12, 22, h[1]);
  b.fill(12, 13, 12, 22, h[0]);
  b.fill(6, 13, 23, 23, h[0]);
  for (const int side : {0, 1}) {
    const int dy = frame == 1 + side ? 1 : 0;
    const int x = side == 0 ? 4 : 14;
    b.column(x, 13 + dy, 20 + dy, h[3]);
    b.column(x + 1, 13 + dy, 21 + dy, h[0]);
    b.set(x, 21 + dy, h[0]);
  }
  b.points({{6, 13}, {6, 14}}, 0xFF8E1A26);
  for (int i = 0; i <= 6; ++i) b.set(7 + i, 15 + i, 0xFF8E1A26);
  shaded_ellipse(b, kSkin, 10, 7, 4.2, 4.5, 1);
  shaded_ellipse(b, h, 10, 5.5, 4.8, 4, 0.9);
  b.points({{8, 6}, {12, 6}}, 0xFFFFE08A);
  // Painted after the face and the hood, so that the mask lies over both.
  b.fill(6, 14, 8, 8, 0xFFC42E3A);
  b.fill(6, 14, 9, 10, 0xFF8E1A26);
  if (kind == 13) {
    b.set(19, 10, 0xFFC9C0B8);
    b.column(18, 11, 13, 0xFFC9C0B8);
    b.column(17, 14, 16, 0xFFC9C0B8);
    b.column(16, 17, 20, 0xFFC9C0B8);
    b.set(16, 21, 0xFF5A3A28);
  } else {
    b.column(17, 10, 11, 0xFF8A5A3A);
    b.column(18, 12, 14, 0xFF8A5A3A);
    b.column(19, 15, 20, 0xFF8A5A3A);
    b.column(18, 21, 23, 0xFF8A5A3A);
    b.column(17, 24, 25, 0xFF8A5A3A);
    b.column(16, 10, 25, 0xFFE8E0D0);
  }
  outline(b, 0xFF060404);
  return b;
}

}  // namespace

// Related kinds share a painter, which tells them apart itself. A kind with no case, such as 11 or
// a negative one, gives the trader and no error, so a new kind needs its own case here. What a
// frame means is up to the painter, and so is the buffer size: 22 by 18 for a slime, 20 by 36 for
// the trader.
Buffer paint(std::int32_t kind, std::int32_t frame) {
  switch (kind) {
    case 0:
    case 9:
    case 10: return slime(kind, frame);
    case 1: return bat(frame);
    case 2: return crawler(frame);
    case 3:
    case 8: return wisp(kind, frame);
    case 4:
    case 5:
    case 7: return walker(kind, frame);
    case 6: return fire_bird(frame);
    case 12: return villager(frame);
    case 13:
    case 14: return bandit(kind, frame);
    default: return trader(frame);
  }
}

}  // namespace dori_world::mob_art
