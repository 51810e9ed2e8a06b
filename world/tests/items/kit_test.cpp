// The icon drawing kit: the edge passes, the line, palettes and textures.

#include "dori/world/items/kit.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace items = dori_world::items;
using items::Pixels;
using dori_world::java::SplittableRandom;

// Gives a reference, for setting pixels as well as reading them. Nothing checks the range: x = 16
// in row 0 would be index 16, the first pixel of row 1.
std::uint32_t& kit_px(Pixels& p, int x, int y) { return p[static_cast<std::size_t>(x + 16 * y)]; }

int kit_count(const Pixels& p, std::uint32_t colour) {
  int n = 0;
  for (std::uint32_t px : p) n += px == colour ? 1 : 0;
  return n;
}

// Whether every channel of `got` lies within k of `base` scaled.
bool within(std::uint32_t got, std::uint32_t base, double k) {
  // Alpha is left out here; tests that care about it check it separately.
  for (const int shift : {16, 8, 0}) {
    const double b = (base >> shift) & 0xFF;
    const double g = (got >> shift) & 0xFF;
    // The extra level on each side leaves room for truncation. For a channel of 0x4A (74) and k =
    // 0.05 the range is 69.3 to 78.7.
    if (g < b * (1 - k) - 1 || g > b * (1 + k) + 1) return false;
  }
  return true;
}

TEST(IconKit, OutlineRingsOnlyEmptyPixelsBesideStrongAlpha) {
  Pixels p{};
  kit_px(p, 5, 5) = 0x81FF0000;   // strong enough to ring
  kit_px(p, 10, 10) = 0x80FF0000;  // exactly 0x80: no ring
  kit_px(p, 5, 6) = 0x10123456;   // coloured, however faint: kept
  kit_px(p, 0, 0) = 0xFFFFFFFF;   // a corner: neighbours outside do not count
  items::outline(p);
  EXPECT_EQ(kit_px(p, 4, 5), items::kOutline);
  EXPECT_EQ(kit_px(p, 6, 5), items::kOutline);
  EXPECT_EQ(kit_px(p, 5, 4), items::kOutline);
  EXPECT_EQ(kit_px(p, 5, 6), 0x10123456U);
  EXPECT_EQ(kit_px(p, 4, 4), 0U);  // diagonals are no neighbours
  EXPECT_EQ(kit_px(p, 9, 10), 0U);
  EXPECT_EQ(kit_px(p, 10, 11), 0U);
  EXPECT_EQ(kit_px(p, 1, 0), items::kOutline);
  EXPECT_EQ(kit_px(p, 0, 1), items::kOutline);
  // Judged before the pass: a new outline pixel does not ring further.
  EXPECT_EQ(kit_px(p, 3, 5), 0U);
  // Three around (5, 5), whose fourth neighbour was already coloured, and two beside the corner.
  // The count also catches an outline pixel anywhere the checks above do not look.
  EXPECT_EQ(kit_count(p, items::kOutline), 3 + 2);
}

TEST(IconKit, LineDrawsOnlyItsPointsInsideTheSquare) {
  struct Case {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> points;
  };
  // The cases cover a single point, ends outside the square, both diagonals and a shallow slope.
  // From (0, 0) to (4, 2) the exact height at x = 1 is 0.5 and at x = 3 it is 1.5; both stay on
  // the lower number.
  const std::vector<Case> cases = {
      {7, 7, 7, 7, {{7, 7}}},
      {14, 14, 18, 18, {{14, 14}, {15, 15}}},
      {-2, 3, 1, 3, {{0, 3}, {1, 3}}},
      {3, 13, 12, 4, {{3, 13}, {4, 12}, {5, 11}, {6, 10}, {7, 9}, {8, 8}, {9, 7}, {10, 6}, {11, 5}, {12, 4}}},
      {4, 13, 12, 5, {{4, 13}, {5, 12}, {6, 11}, {7, 10}, {8, 9}, {9, 8}, {10, 7}, {11, 6}, {12, 5}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    Pixels p{};
    items::line(p, c.x0, c.y0, c.x1, c.y1, 0xFF00FF00);
    // Comparing whole squares also catches stray pixels. A point past the right edge must be
    // dropped, since (16, 3) written unchecked would turn up at (0, 4).
    Pixels expected{};
    for (const auto& [x, y] : c.points) kit_px(expected, x, y) = 0xFF00FF00;
    EXPECT_EQ(p, expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

TEST(IconKit, BevelScalesOnlyColouredBorderPixels) {
  Pixels p{};
  for (std::uint32_t& px : p) px = 0xFF646464;
  kit_px(p, 5, 0) = 0;
  kit_px(p, 15, 7) = 0;
  // Colour without alpha: the pass must go by alpha and leave this word alone, although it is not
  // zero.
  kit_px(p, 0, 15) = 0x00646464;
  // The top row takes the first factor and the bottom row the second, while the side columns take
  // half of each change: 1.05 on the left, 0.9 on the right. Results are cut, not rounded, so the
  // corner's 115.5 becomes 115 (0x73).
  items::bevel(p, 1.1, 0.8);
  EXPECT_EQ(kit_px(p, 5, 0), 0U);
  EXPECT_EQ(kit_px(p, 15, 7), 0U);
  EXPECT_EQ(kit_px(p, 0, 15), 0x00646464U);
  EXPECT_EQ(kit_px(p, 6, 0), 0xFF6E6E6EU);   // 100 * 1.1
  EXPECT_EQ(kit_px(p, 0, 0), 0xFF737373U);   // 110 * 1.05: corners are scaled twice
  EXPECT_EQ(kit_px(p, 6, 15), 0xFF505050U);  // 100 * 0.8
  EXPECT_EQ(kit_px(p, 15, 15), 0xFF484848U); // 80 * 0.9
  EXPECT_EQ(kit_px(p, 15, 6), 0xFF5A5A5AU);  // 100 * 0.9
  EXPECT_EQ(kit_px(p, 7, 7), 0xFF646464U);
}

TEST(IconKit, PlanksAndBricksStayUnbevelled) {
  // A bevel of 0.9 would take the bottom row below the 5 % grain.
  SplittableRandom r1(11);
  Pixels planks{};
  items::planks(planks, r1);
  SplittableRandom r2(11);
  Pixels bricks{};
  items::bricks(bricks, r2, 0xFF6E6772, 0xFF5C5560, 0xFF2C272D);
  for (int x = 0; x < 16; ++x) {
    EXPECT_TRUE(within(kit_px(planks, x, 15), 0xFF4A3022, 0.05)) << x;  // a seam row
    // Column 0 of the top row is a seam as well, so it is judged against the seam colour.
    EXPECT_TRUE(within(kit_px(planks, x, 0), x == 0 ? 0xFF4A3022 : 0xFF8A5A3A, 0.05)) << x;
    // Works out to 0xFF403B43, as 92, 85 and 96 times 0.7 are cut to 64, 59 and 67. Specks carry
    // no grain, hence the exact comparison below.
    const std::uint32_t speck = items::scaled(0xFF5C5560, 0.7);
    EXPECT_TRUE(within(kit_px(bricks, x, 15), 0xFF2C272D, 0.05) || kit_px(bricks, x, 15) == speck) << x;
  }
}

TEST(IconKit, ScaledAndJitterTruncateAndClamp) {
  // Alpha passes through unscaled. 240 * 1.3 = 312 is held at 255, 16 * 1.3 = 20.8 is cut to 20,
  // and 10 * 1.3 gives 13.
  EXPECT_EQ(items::scaled(0x80F0100A, 1.3), 0x80FF140DU);
  EXPECT_EQ(items::scaled(0xFF0A0A0A, 0.55), 0xFF050505U);
  SplittableRandom r(5);
  // Many draws from one generator, to meet both ends of the range. Red is 250 and could rise to
  // 275, so it may end at the cap of 255; alpha comes out as 0xFF although 0x20 went in.
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t c = items::jitter(0x20FA0A80, 0.1, r);
    EXPECT_EQ(c >> 24, 0xFFU);
    EXPECT_TRUE(within(c, 0xFFFA0A80, 0.1) || ((c >> 16) & 0xFF) == 0xFF);
  }
}

TEST(IconKit, RoundHalfUpTakesTheFloorPlusOneFromAHalf) {
  // The result is the floor of the value plus one half, which differs from std::round on negative
  // halves: -1.5 gives -1 here, where std::round gives -2.
  EXPECT_EQ(items::round_half_up(2.5), 3);
  EXPECT_EQ(items::round_half_up(2.4999), 2);
  EXPECT_EQ(items::round_half_up(-0.5), 0);
  EXPECT_EQ(items::round_half_up(-0.51), -1);
  EXPECT_EQ(items::round_half_up(-1.5), -1);
}

TEST(IconKit, PalettesByWordAndWhiteForAnUnknownOne) {
  struct Case {
    std::string word;
    items::Palette colours;
  };
  // The last three words fall back to white and greys. "Wood" among them shows that the spelling
  // must match in case too.
  for (const Case& c : std::vector<Case>{{"wood", {0xFFB07A50, 0xFF8A5A3A, 0xFF5A3A28}},
                                         {"void", {0xFFC9A8FF, 0xFF6E3FD0, 0xFF2A1450}},
                                         {"ember", {0xFFFFC27A, 0xFFFF6A2A, 0xFFA8320E}},
                                         {"gold", {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555}},
                                         {"Wood", {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555}},
                                         {"", {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555}}}) {
    const items::Palette got = items::palette(c.word);
    EXPECT_EQ(got.light, c.colours.light) << c.word;
    EXPECT_EQ(got.mid, c.colours.mid) << c.word;
    EXPECT_EQ(got.dark, c.colours.dark) << c.word;
  }
}

TEST(IconKit, TexturesRepeatForOneSeedAndGamma) {
  // Wrapped in lambdas because veined_stone takes colours as well, so that one loop can run all
  // three.
  const std::vector<std::function<void(Pixels&, SplittableRandom&)>> textures = {
      [](Pixels& p, SplittableRandom& r) { items::dirt(p, r); },
      [](Pixels& p, SplittableRandom& r) { items::grass(p, r); },
      [](Pixels& p, SplittableRandom& r) { items::veined_stone(p, r, 0xFF57515C, 0xFF68616E, 0xFF433E48); },
  };
  for (std::size_t i = 0; i < textures.size(); ++i) {
    Pixels a{};
    Pixels b{};
    Pixels c{};
    SplittableRandom ra(42);
    SplittableRandom rb(42);
    SplittableRandom rc(43);
    textures[i](a, ra);
    textures[i](b, rb);
    textures[i](c, rc);
    EXPECT_EQ(a, b) << i;
    EXPECT_NE(a, c) << i;
    // Each draw moves the state on, so equal end states mean that both runs took the same number
    // of steps. Whatever is drawn next from the generator depends on that.
    EXPECT_EQ(ra.seed(), rb.seed()) << i;
    for (std::uint32_t px : a) EXPECT_EQ(px >> 24, 0xFFU) << i;
  }
}

TEST(IconKit, ShapesAreOutlinedAndKeepTheirOwnPixels) {
  const items::Palette c = items::palette("ruby");
  Pixels gem{};
  items::gem(gem, c);
  EXPECT_EQ(kit_px(gem, 7, 5), 0xFFFFFFFFU);
  EXPECT_EQ(kit_px(gem, 8, 3), c.light);
  EXPECT_EQ(kit_px(gem, 7, 7), c.mid);
  EXPECT_EQ(kit_px(gem, 8, 7), c.dark);
  EXPECT_EQ(kit_px(gem, 8, 2), items::kOutline);
  // A fresh square for each shape: the outline fills only empty pixels, so leftovers of the gem
  // would change the ring.
  Pixels sword{};
  items::sword(sword, c, false);
  EXPECT_EQ(kit_px(sword, 15, 0), items::kOutline);  // cleared, then ringed by (15, 1)
  EXPECT_EQ(kit_px(sword, 1, 14), c.dark);
  Pixels fancy{};
  // The last argument changes the colours of some pixels: (1, 14) is the palette's dark in the
  // plain sword and a fixed red here.
  items::sword(fancy, c, true);
  EXPECT_EQ(kit_px(fancy, 1, 14), 0xFFFF3B44U);
  EXPECT_EQ(kit_px(fancy, 8, 13), 0xFFE0B040U);
  Pixels bow{};
  items::bow(bow, c);
  // The string fills column 5 from row 1 to the bottom edge, which leaves only the top end room
  // for an outline pixel.
  for (int y = 1; y <= 15; ++y) EXPECT_EQ(kit_px(bow, 5, y), 0xFFE8E0D0U) << y;
  EXPECT_EQ(kit_px(bow, 5, 0), items::kOutline);
}

}  // namespace
