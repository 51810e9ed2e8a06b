// Tile and item pictures, judged through the painted icons.

#include <gtest/gtest.h>

#include <vector>

#include "dori/world/items/icons.hpp"

namespace {

namespace items = dori_world::items;
using items::Pixels;

// Row by row, 16 to a row; both coordinates must lie in 0 to 15, as nothing here checks them.
std::uint32_t pic_px(const Pixels& p, int x, int y) { return p[static_cast<std::size_t>(x + 16 * y)]; }

// Compares whole words, alpha included, so a colour of 0 asks whether the row is empty.
bool row_is(const Pixels& p, int y, std::uint32_t colour) {
  for (int x = 0; x < 16; ++x) {
    if (pic_px(p, x, y) != colour) return false;
  }
  return true;
}

TEST(IconPictures, BothLogsShareTheBarkAndOnlyTheSolidOneShowsItsEnds) {
  const Pixels solid = items::paint_icon(4, 0);
  const Pixels felled = items::paint_icon(14, 0);
  // The end rows of the solid log are one flat colour without grain, which is why they can be
  // compared exactly.
  EXPECT_TRUE(row_is(solid, 0, 0xFF8A6446));
  EXPECT_TRUE(row_is(solid, 15, 0xFF2E1D16));
  EXPECT_FALSE(row_is(felled, 0, 0xFF8A6446));
  EXPECT_FALSE(row_is(felled, 15, 0xFF2E1D16));
  // Streaks are far darker than the bark between them, whatever the grain.
  int differ = 0;
  // Rows 0 and 15 are left out because the solid log paints its ends there and the felled one does
  // not.
  for (int y = 1; y < 15; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The bark darkens from left to right, so the limit falls with it: columns 0 to 2 use 80, 3
      // to 12 use 62 and the last three 46. One limit for all columns would confuse dark bark on
      // the right with streaks on the left.
      const std::uint32_t between = x <= 2 ? 80 : x <= 12 ? 62 : 46;  // red of streak and bark apart
      // The shift binds tighter than the mask, so this is the red channel. Red below the limit
      // counts as a streak, and both logs must have their streaks in the same places.
      const bool a = (pic_px(solid, x, y) >> 16 & 0xFF) < between;
      const bool b = (pic_px(felled, x, y) >> 16 & 0xFF) < between;
      EXPECT_EQ(a, b) << x << "," << y;
      differ += pic_px(solid, x, y) != pic_px(felled, x, y) ? 1 : 0;
    }
  }
  // Out of the 14 * 16 = 224 pixels compared. Sharing the streaks must not mean sharing the random
  // numbers of the grain.
  EXPECT_GT(differ, 100);  // each its own grain
}

TEST(IconPictures, EverySpriteButThePlatformAndSpikesIsOutlined) {
  // One outline pixel anywhere is enough; the test asks whether the edge pass ran, not whether the
  // ring is complete.
  const auto outlined = [](std::int32_t id) {
    for (std::uint32_t px : items::paint_icon(id, 0)) {
      if (px == items::kOutline) return true;
    }
    return false;
  };
  for (std::int32_t id : {10, 11, 15, 23, 24, 25, 26, 27, 28, 39, 41, 44, 45, 48, 64, 72, 73, 77, 80, 83, 84, 112}) {
    EXPECT_TRUE(outlined(id)) << id;
  }
  EXPECT_FALSE(outlined(19));
  EXPECT_FALSE(outlined(20));
  const Pixels platform = items::paint_icon(19, 0);
  // Without an outline the pixels next to the wood stay empty: (2, 7) is painted and (2, 8), right
  // below it, is not.
  EXPECT_EQ(pic_px(platform, 0, 4), 0U);
  EXPECT_EQ(pic_px(platform, 2, 8), 0U);
  EXPECT_EQ(pic_px(platform, 2, 7), 0xFF4A3022U);
}

TEST(IconPictures, TheOpenChestHasAGapBetweenLidAndBody) {
  const Pixels open = items::paint_icon(28, 0);
  EXPECT_TRUE(row_is(open, 7, 0));
  // The lid's lower edge and the body's upper edge are each ringed in columns 1 to 14. An outline
  // pixel does not ring further, so row 7 between them stays empty.
  for (const int y : {6, 8}) {
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t px = pic_px(open, x, y);
      EXPECT_EQ(px, x >= 1 && x <= 14 ? items::kOutline : 0U) << x << "," << y;
    }
  }
  EXPECT_EQ(pic_px(open, 5, 10), 0xFF1A1010U);
  EXPECT_EQ(pic_px(open, 7, 12), 0xFFFFE08AU);
  // The closed chest has no gap: the same spot is opaque and painted, not merely covered by an
  // outline.
  const Pixels closed = items::paint_icon(27, 0);
  EXPECT_EQ(pic_px(closed, 7, 7) >> 24, 0xFFU);
  EXPECT_NE(pic_px(closed, 7, 7), items::kOutline);
}

TEST(IconPictures, TheThreeMapsDifferInTheCrossColour) {
  const std::vector<std::pair<int, std::uint32_t>> maps = {{77, 0xFFD7262D}, {78, 0xFFFF6A2A}, {79, 0xFF8A5AE0}};
  const Pixels first = items::paint_icon(77, 0);
  for (const auto& [id, mark] : maps) {
    const Pixels map = items::paint_icon(id, 0);
    // The five pixels checked for the mark: its four corners and the centre at (11, 8).
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 7}, {12, 7}, {11, 8}, {10, 9}, {12, 9}}) {
      EXPECT_EQ(pic_px(map, x, y), mark) << id;
    }
    EXPECT_EQ(pic_px(map, 6, 8), 0xFF8A6A4AU);
    for (int i = 0; i < 256; ++i) {
      // The same shape: outline and empty pixels where the first map has them.
      const bool edge = first[static_cast<std::size_t>(i)] == items::kOutline || first[static_cast<std::size_t>(i)] == 0;
      if (edge) {
        EXPECT_EQ(map[static_cast<std::size_t>(i)], first[static_cast<std::size_t>(i)]) << id << " at " << i;
      }
    }
  }
}

TEST(IconPictures, FixedSpritesPlaceTheirColours) {
  struct Case {
    std::int32_t id;
    int x, y;
    std::uint32_t colour;
  };
  // Colours are compared exactly, so a pixel belongs in this list only if no grain touches it.
  // Where several strokes cross, the expected colour is that of the last one painted, so
  // reordering strokes can fail a case.
  for (const Case& c : std::vector<Case>{{11, 8, 4, 0xFFFFE9B0},
                                         {15, 10, 11, 0xFF8A5AE0},  // the last key point's right-hand pixel
                                         {15, 8, 2, 0xFFC9A8FF},   // painted over by the later (8, 2)
                                         {20, 14, 6, 0xFFE4DCDC},
                                         {20, 0, 15, 0xFF48424C},
                                         {23, 5, 7, 0xFF8A5A3A},
                                         {24, 11, 7, 0xFF8A5A3A},
                                         {24, 12, 6, 0xFF3DDC97},
                                         {45, 4, 6, 0xFFFF8A2E},
                                         {45, 11, 6, 0xFFFFE08A},
                                         {44, 11, 6, 0xFF2A2427},
                                         {80, 5, 8, 0xFFFF353E},
                                         {81, 4, 9, 0xFF67FFFF},
                                         {82, 6, 10, 0xFFFFC140},
                                         {84, 3, 11, 0xFFD8D0D0},
                                         {84, 2, 14, 0xFF8A8590},
                                         {112, 11, 1, 0xFFFFC27A},
                                         {112, 14, 7, 0xFFFFE08A},
                                         {74, 8, 6, 0xFF8A1218},
                                         {75, 8, 8, 0xFFFF6A2A},
                                         {76, 9, 9, 0xFFB48CFF}}) {
    EXPECT_EQ(pic_px(items::paint_icon(c.id, 0), c.x, c.y), c.colour) << c.id << " at " << c.x << "," << c.y;
  }
}

TEST(IconPictures, OnlyGelIsTranslucent) {
  // Covers ids without a picture too; their pixels are all 0 and pass as empty.
  for (std::int32_t id = 0; id < 256; ++id) {
    for (std::uint32_t px : items::paint_icon(id, 0)) {
      const std::uint32_t a = px >> 24;
      if (id == 68) {
        // Both partial alphas lie above 0x80, the limit of the edge pass, so translucent gel still
        // gets its outline.
        EXPECT_TRUE(a == 0 || a == 0xCC || a == 0xEE || a == 0xFF) << id;
      } else {
        EXPECT_TRUE(a == 0 || a == 0xFF) << id;
      }
    }
  }
}

}  // namespace
