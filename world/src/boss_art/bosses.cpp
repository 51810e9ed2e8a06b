// The boss painters: the golem and its arm, the herald and its hand, the
// warden and its sword. Compiled without contraction of a * b + c; the
// herald's sway uses strict sine.

#include <cmath>
#include <numbers>
#include <span>
#include <utility>

#include "dori/world/boss_art.hpp"
#include "dori/world/fdlibm.hpp"

namespace dori_world::boss_art {

namespace {

using mob_art::line;
using mob_art::outline;
using mob_art::Ramp;
using mob_art::shaded_ellipse;

// Each ramp runs from dark to light in opaque ARGB, so 0 is the deepest shade and 3 the lit edge;
// the painters also index the shades directly and rely on that order.
constexpr Ramp kStone{0xFF221A1C, 0xFF3E302E, 0xFF5E4A42, 0xFF8A725E};
constexpr Ramp kFurnace{0xFF1A0A06, 0xFF2A1208, 0xFF3A1A0A, 0xFF4A220E};
constexpr Ramp kGlow{0xFF8A2A0A, 0xFFE0501E, 0xFFFFA040, 0xFFFFE6A0};
constexpr Ramp kRobe{0xFF0C0618, 0xFF1C1034, 0xFF2E1A54, 0xFF4A2E80};
constexpr Ramp kShadow{0xFF020104, 0xFF06040C, 0xFF0A0614, 0xFF0E0A1C};
constexpr Ramp kSteel{0xFF221E28, 0xFF423C4A, 0xFF6E6678, 0xFFB0A8BA};
constexpr Ramp kCape{0xFF2E080C, 0xFF5A0E18, 0xFF8E1A26, 0xFFC42E3A};

struct Segment {
  int x0, y0, x1, y1;
};
using Point = std::pair<int, int>;

// The pose and the enraged look a frame carries.
struct Pose {
  // Frames up to 9 are calm and later ones enraged, with the last digit as the pose: frame 12 is
  // pose 2, enraged.
  explicit Pose(std::int32_t frame) : pose(frame % 10), enraged(frame > 9) {}
  // +2 with the legs closer together, -2 apart.
  int stride() const { return pose == 1 ? 2 : pose == 2 ? -2 : 0; }
  std::int32_t pose;
  bool enraged;
};

// The sign of a % m follows a, so m is added and the remainder taken again to land in 0 to m - 1:
// -3 and 4 give 1.
int floor_mod(int a, int m) { return ((a % m) + m) % m; }



// Each line, then the same line moved by (dx, dy) in the second colour.
void doubled(Buffer& b, std::initializer_list<Segment> lines, int dx, int dy, std::uint32_t first,
             std::uint32_t second) {
  for (const Segment& s : lines) {
    line(b, s.x0, s.y0, s.x1, s.y1, first);
    line(b, s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy, second);
  }
}

Buffer golem(std::int32_t frame) {
  const Pose p(frame);
  const int s = p.stride();
  Buffer b(56, 84);
  // The stride moves the legs in opposite directions: their centres are 20 apart at rest, 16 in
  // pose 1 and 24 in pose 2. The body is painted after them to cover their tops.
  shaded_ellipse(b, kStone, 18 + s, 72, 8, 10, 1);
  shaded_ellipse(b, kStone, 38 - s, 72, 8, 10, 1);
  shaded_ellipse(b, kStone, 28, 46, 22, 24, 1);
  doubled(b, {{12, 38, 18, 48}, {18, 48, 16, 60}, {40, 34, 44, 44}, {44, 44, 38, 58}, {24, 62, 30, 68}, {34, 26, 30, 32}},
          1, 0, p.enraged ? kGlow[2] : kGlow[1], p.enraged ? kGlow[3] : kGlow[2]);
  if (p.enraged) {
    doubled(b, {{8, 52, 14, 64}, {46, 50, 42, 66}, {20, 30, 26, 36}, {36, 60, 40, 70}, {10, 44, 6, 50}, {48, 40, 52, 46}},
            0, 1, kGlow[2], kGlow[3]);
  }
  shaded_ellipse(b, kFurnace, 28, 44, 8, 7, 1);
  b.fill(21, 35, 37, 38, 0xFF3A3542);
  b.fill(21, 35, 51, 52, 0xFF3A3542);
  for (const int x : {22, 25, 28, 31, 34}) b.column(x, 39, 50, 0xFF26222C);
  shaded_ellipse(b, kStone, 28, 18, 9, 8, 1);
  b.fill(20, 36, 14, 16, 0xFF221A1C);
  b.fill(22, 25, 18, 19, 0xFFFFE6A0);
  b.fill(31, 34, 18, 19, 0xFFFFE6A0);
  b.fill(24, 32, 23, 23, p.enraged ? kGlow[3] : kGlow[1]);
  if (p.enraged) {
    b.points({{22, 10}, {22, 11}, {23, 12}, {24, 13}, {24, 14}, {25, 15}, {26, 16}}, kGlow[2]);
    b.points({{34, 10}, {34, 11}, {33, 12}, {33, 13}, {32, 14}, {31, 15}}, kGlow[2]);
  }
  shaded_ellipse(b, kStone, 8, 30, 8, 7, 1);
  shaded_ellipse(b, kStone, 48, 30, 8, 7, 1);
  // The outline comes last in every painter, once the silhouette is complete; a shape added after
  // it would go without one.
  outline(b, 0xFF0A0606);
  return b;
}

Buffer golem_arm() {
  Buffer b(18, 34);
  b.fill(5, 6, 0, 18, kStone[3]);
  b.fill(7, 9, 0, 18, kStone[2]);
  b.column(10, 0, 18, kStone[1]);
  b.fill(11, 12, 0, 19, kStone[0]);
  b.column(8, 4, 15, kGlow[1]);
  b.set(9, 16, kGlow[1]);
  b.fill(5, 10, 19, 19, kStone[0]);
  shaded_ellipse(b, kStone, 9, 26, 8.5, 7.5, 1);
  b.fill(4, 13, 25, 25, kStone[0]);
  b.fill(4, 13, 28, 28, kStone[0]);
  b.set(6, 22, kGlow[2]);
  outline(b, 0xFF0A0606);
  return b;
}

Buffer herald(std::int32_t frame) {
  const Pose p(frame);
  const std::uint32_t a = p.enraged ? 0xFFD7262D : 0xFF8A5AE0;
  const std::uint32_t bright = p.enraged ? 0xFFFF6B70 : 0xFFC9A8FF;
  const std::uint32_t glint = p.enraged ? 0xFFFFD0D4 : 0xFFF0E6FF;
  Buffer b(50, 68);
  for (int k = 18; k <= 63; ++k) {
    // The half-width grows in whole pixels through integer division, from 6 at row 18 to 16 at row
    // 63 (495 / 46 = 10).
    const int w = 6 + (11 * k - 198) / 46;
    // Each pose adds half a turn, so odd poses sway opposite to even ones, by at most 1.5 pixels.
    // The edges are then cut to whole columns, where even a tiny difference in the sine can move
    // one.
    const double sway = 1.5 * fdlibm::sin(0.4 * k + p.pose * std::numbers::pi);
    const double left = 25 - w + sway;
    const int from = static_cast<int>(left);
    const int to = static_cast<int>(25 + w + sway);
    for (int c = from; c <= to; ++c) {
      // Frays the hem by leaving out every fourth pixel along diagonals. A pose moves the holes by
      // two columns: row 57 has one at column 11 in pose 0 and at column 9 in pose 1.
      if (k >= 57 && floor_mod(2 * p.pose + k + c, 4) == 0) continue;
      // Measured from the uncut edge, so the first column can fall just below 0 and takes the
      // lightest shade. In row 18 of pose 0, left is about 20.19: column 20 gives -0.02 and column
      // 32 gives 0.98, the darkest.
      const double f = (c - left) / (2 * w);
      b.set(c, k, kRobe[f < 0.2 ? 3 : f < 0.5 ? 2 : f < 0.85 ? 1 : 0]);
    }
  }
  b.column(24, 22, 59, a);
  b.column(26, 22, 59, bright);
  const int q = p.pose == 0 ? 0 : 1;
  for (int j = 0; j <= 13; ++j) b.set(12 + 2 * j + q, 55, bright);
  for (const auto& [x, y] : {Point{18, 32}, {32, 36}, {20, 44}, {30, 48}}) {
    b.set(x, y, glint);
    b.points({{x, y + 1}, {x - 1, y}, {x + 1, y}}, a);
  }
  for (int j = 0; j <= 6; ++j) {
    const int x = 15 + 3 * j;
    // The heights repeat 5, 6, 7 and the tips lean left for even j, right for odd: j = 1 fills
    // rows 15 to 20 of column 18, with its tip at (19, 14).
    const int rise = 5 + j % 3;
    const std::uint32_t colour = j % 2 == 0 ? bright : a;
    b.column(x, 20 - rise + 1, 20, colour);
    b.set(j % 2 == 0 ? x - 1 : x + 1, 20 - rise, colour);
  }
  shaded_ellipse(b, kRobe, 25, 12, 9, 10, 1);
  shaded_ellipse(b, kShadow, 25, 13, 6, 7, 1);
  b.points({{24, 2}, {22, 3}, {23, 3}, {20, 4}, {21, 4}, {18, 5}, {19, 5}, {16, 6}, {17, 6}}, bright);
  b.points({{25, 1}, {26, 2}, {27, 3}, {28, 3}, {29, 4}, {30, 4}, {31, 5}, {32, 5}, {33, 6}, {34, 6}}, a);
  outline(b, 0xFF04020A);
  return b;
}

Buffer herald_hand() {
  Buffer b(14, 14);
  shaded_ellipse(b, kRobe, 7, 7, 4.5, 4, 1);
  for (const int x : {4, 6, 8, 10}) b.column(x, 10, 12, 0xFFC9A8FF);
  b.points({{3, 13}, {5, 13}, {7, 13}, {9, 13}}, 0xFFC9A8FF);
  b.set(6, 5, 0xFFF0E6FF);
  outline(b, 0xFF04020A);
  return b;
}

// The left horn's pixels; the right horn mirrors them.
constexpr Point kHornTip[] = {{9, 4}, {10, 5}, {10, 6}, {11, 7}};  // bone white, glowing when enraged
constexpr Point kHornBack[] = {{10, 4}, {11, 5}, {11, 6}, {12, 7}, {12, 8}, {13, 9}, {13, 10}, {14, 11}, {14, 12}};
constexpr Point kHornFace[] = {{11, 8}, {12, 9}, {12, 10}, {13, 11}, {13, 12}};

Buffer warden(std::int32_t frame) {
  const Pose p(frame);
  const int s = p.stride();
  // Pose 3 crouches: whatever is moved by c sinks three rows, while the legs, the boots and the
  // lower edges of cape and tabard stay where they are.
  const int c = p.pose == 3 ? 3 : 0;
  Buffer b(44, 74);
  for (int y = 18 + c; y <= 65; ++y) {
    // Counted from row 18 even when the crouch starts the cape at 21, so the cloth below keeps its
    // shape. It gains a column on each side every six rows: 13 to 31 at the top, 6 to 38 at row
    // 65.
    const int v = (y - 18) / 6;
    for (int x = 13 - v; x <= 31 + v; ++x) {
      // Drops one pixel in five, one column further right on each row: column 6 in row 61, column
      // 7 in row 62.
      if (y >= 61 && (7 * x + 3 * y) % 5 == 0) continue;
      const double f = static_cast<double>(x - (13 - v)) / (2 * v + 18);
      b.set(x, y, kCape[f < 0.25 ? 2 : f < 0.7 ? 1 : 0]);
    }
  }
  for (const int x0 : {14 + s, 24 - s}) {
    const std::uint32_t shades[6] = {kSteel[3], kSteel[3], kSteel[2], kSteel[1], kSteel[1], kSteel[0]};
    for (int i = 0; i < 6; ++i) b.column(x0 + i, 50, 68, shades[i]);
    b.fill(x0, x0 + 5, 69, 69, kSteel[0]);
  }
  shaded_ellipse(b, kSteel, 17 + s, 56, 3.4, 2.6, 1);
  shaded_ellipse(b, kSteel, 27 - s, 56, 3.4, 2.6, 1);
  for (const int x0 : {12 + s, 23 - s}) {
    b.fill(x0, x0 + 8, 69, 69, 0xFF5A5466);
    b.fill(x0, x0 + 8, 70, 72, 0xFF3A3542);
  }
  b.fill(18, 19, 46 + c, 61, kCape[3]);
  b.fill(24, 26, 46 + c, 61, kCape[1]);
  b.fill(20, 23, 46 + c, 47 + c, kCape[2]);
  b.column(20, 48 + c, 61, kCape[2]);
  b.fill(21, 23, 48 + c, 57 + c, 0xFFE0B040);
  // This strip takes up the crouch, as the buckle above it moves whole and the hem stays at row
  // 61: four rows upright, one when c is 3.
  b.fill(21, 23, 58 + c, 61, kCape[2]);
  shaded_ellipse(b, kSteel, 22, 36 + c, 11, 12, 1);
  b.column(22, 27 + c, 43 + c, kSteel[0]);
  b.fill(13, 18, 45 + c, 47 + c, 0xFF26222C);
  b.fill(26, 31, 45 + c, 47 + c, 0xFF26222C);
  const std::uint32_t bone = 0xFFCFC4AE;
  b.fill(19, 25, 44 + c, 44 + c, bone);
  b.column(19, 45 + c, 48 + c, bone);
  b.fill(21, 22, 45 + c, 46 + c, bone);
  b.fill(24, 25, 45 + c, 48 + c, bone);
  b.column(20, 46 + c, 48 + c, bone);
  b.set(23, 46 + c, bone);
  b.fill(21, 23, 48 + c, 48 + c, bone);
  b.set(20, 45 + c, 0xFF6E6656);
  b.set(23, 45 + c, 0xFF6E6656);
  b.fill(21, 23, 47 + c, 47 + c, 0xFF6E6656);
  shaded_ellipse(b, kSteel, 10, 28 + c, 7, 5.5, 1);
  shaded_ellipse(b, kSteel, 34, 28 + c, 7, 5.5, 1);
  // The shafts and, a row above, their tips leaning outwards.
  const int spikes[6][2] = {{6, 5}, {9, 8}, {12, 11}, {32, 33}, {35, 36}, {38, 39}};
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t colour = i % 3 == 1 ? 0xFFF4EBDA : 0xFFCFC4AE;
    b.column(spikes[i][0], 20 + c, 24 + c, colour);
    b.set(spikes[i][1], 19 + c, p.enraged ? 0xFFFFE6A0 : colour);
  }
  shaded_ellipse(b, kSteel, 22, 17 + c, 8, 9, 1);
  b.column(15, 18 + c, 25 + c, kSteel[3]);
  b.column(29, 18 + c, 25 + c, kSteel[1]);
  b.fill(16, 28, 18 + c, 20 + c, 0xFF0A0608);
  b.fill(21, 23, 21 + c, 25 + c, 0xFF0A0608);
  b.fill(16, 20, 21 + c, 25 + c, kSteel[2]);
  b.fill(24, 28, 21 + c, 25 + c, kSteel[2]);
  const std::pair<std::span<const Point>, std::uint32_t> horns[3] = {
      {kHornTip, p.enraged ? kGlow[2] : 0xFFF4EBDA}, {kHornBack, 0xFF9A8E78}, {kHornFace, 0xFFCFC4AE}};
  for (const auto& [at, colour] : horns) {
    for (const auto& [x, y] : at) {
      b.set(x, y + c, colour);
      // Mirrors about column 22, the helmet's centre: 9 lands on 35. A point at x = 0 would land
      // on 44, outside the picture.
      b.set(44 - x, y + c, colour);
    }
  }
  if (p.enraged) {
    for (int y = 58; y <= 65; ++y) {
      for (int x = 0; x < b.width; ++x) {
        // Only pixels already painted can glow, so the holes in the hem stay open; done before the
        // outline, it leaves that line its own colour.
        if (b.get(x, y) != 0 && (x + y) % 6 == 0) b.set(x, y, kGlow[1]);
      }
    }
  }
  outline(b, 0xFF060406);
  return b;
}

Buffer warden_sword() {
  Buffer b(12, 46);
  b.fill(4, 8, 0, 1, 0xFFE0B040);
  b.column(5, 2, 7, 0xFF5A5466);
  b.column(6, 2, 7, 0xFF3A3542);
  b.column(7, 2, 8, 0xFF141218);
  b.points({{5, 8}, {6, 8}}, 0xFF141218);
  b.fill(0, 11, 9, 9, 0xFFFFE8A0);
  b.fill(0, 11, 10, 11, 0xFFA87A20);
  b.fill(4, 5, 12, 40, 0xFFF4EBDA);
  b.points({{5, 41}, {5, 42}}, 0xFFF4EBDA);
  // The middle column ends lowest, at row 43, with the left edge stopping at 42 and the right at
  // 41, which makes the point.
  b.column(6, 12, 43, 0xFF9A8E78);
  for (int y = 14; y <= 34; y += 4) b.set(6, y, 0xFFC42E3A);
  b.fill(7, 8, 12, 39, 0xFFCFC4AE);
  b.points({{7, 40}, {7, 41}}, 0xFFCFC4AE);
  outline(b, 0xFF060406);
  return b;
}

}  // namespace

// The frame matters only to the three bodies; the arm, the sword and the hand look the same in all
// frames. An unknown name falls through to the herald's hand, so a new picture needs its own line
// here.
Buffer paint(std::string_view name, std::int32_t frame) {
  if (name == "golem") return golem(frame);
  if (name == "golem_arm") return golem_arm();
  if (name == "herald") return herald(frame);
  if (name == "warden") return warden(frame);
  if (name == "warden_sword") return warden_sword();
  return herald_hand();
}

}  // namespace dori_world::boss_art
