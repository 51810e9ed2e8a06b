// Creature pictures: the primitives, the cache of a thread, the looks the
// drawing relies on, the pins of every picture and a contact sheet.

#include "dori/world/mob_art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/sample_pins.hpp"
#include "picture_goldens.hpp"

namespace {

namespace mob = dori_world::mob_art;
using mob::Buffer;

// Opaque, as ARGB. Tests of kinds 4, 5 and 7 pass it to painted_columns so that the outline beside
// a leg isn't taken for the leg.
constexpr std::uint32_t kWalkerOutline = 0xFF0A080C;

// The columns of one row that hold paint other than the outline. The outline is a parameter
// because the villagers have another colour than the walkers; with the wrong one, each leg would
// seem a column wider on both sides.
std::set<int> painted_columns(const Buffer& b, int row, std::uint32_t outline) {
  std::set<int> columns;
  for (int x = 0; x < b.width; ++x) {
    if (b.get(x, row) != 0 && b.get(x, row) != outline) columns.insert(x);
  }
  return columns;
}

TEST(MobArtPrimitives, OutlineRingsPaintAndFillsEnclosedGapsOnly) {
  // Two bars with an empty row between them, and a lone pixel.
  Buffer b(7, 7);
  // The arguments are first and last column, then first and last row, both ends included: columns
  // 1 to 5 of row 1.
  b.fill(1, 5, 1, 1, 0xFF111111);
  b.fill(1, 5, 3, 3, 0xFF222222);
  b.set(5, 5, 0xFF333333);
  // A copy from before the pass, to show that the outline writes into empty pixels and leaves
  // painted ones alone.
  const Buffer before = b;
  mob::outline(b, 0xFF0000FF);
  for (std::size_t i = 0; i < b.pixels.size(); ++i) {
    if (before.pixels[i] != 0) {
      EXPECT_EQ(b.pixels[i], before.pixels[i]) << "paint kept at " << i;
    }
  }
  EXPECT_EQ(b.get(3, 2), 0xFF0000FFU) << "the gap between the bars";
  EXPECT_EQ(b.get(0, 1), 0xFF0000FFU);
  EXPECT_EQ(b.get(5, 4), 0xFF0000FFU) << "judged before the pass: beside the bar and the pixel";
  EXPECT_EQ(b.get(0, 0), 0U) << "a diagonal neighbour does not count";
  EXPECT_EQ(b.get(6, 6), 0U);
  // (4, 5) next to the lone pixel has just become outline, yet (4, 6) below it stays empty: the
  // ring must not grow from its own pixels while the pass runs.
  EXPECT_EQ(b.get(4, 6), 0U);
}

TEST(MobArtPrimitives, LinesTruncateTowardZeroAndSkipOutsidePixels) {
  Buffer b(6, 6);
  mob::line(b, 0, 0, 5, 2, 0xFF010101);
  // n = 5: y = (2 * i) / 5 -> 0, 0, 0, 1, 1, 2.
  const int rows[6] = {0, 0, 0, 1, 1, 2};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(b.get(x, rows[x]), 0xFF010101U) << x;
  Buffer point(3, 3);
  // Both ends on one pixel give n = 0, so there is nothing to divide by; the line must still paint
  // its single point.
  mob::line(point, 1, 1, 1, 1, 0xFF020202);
  EXPECT_EQ(std::count(point.pixels.begin(), point.pixels.end(), 0xFF020202U), 1);
  Buffer edge(3, 3);
  // Columns -2 to 4 are seven points; the four outside are skipped and not moved to the edge,
  // which leaves columns 0, 1 and 2.
  mob::line(edge, -2, 1, 4, 1, 0xFF030303);  // runs off both sides
  EXPECT_EQ(std::count(edge.pixels.begin(), edge.pixels.end(), 0xFF030303U), 3);
}

TEST(MobArtPrimitives, TheEllipseIsLitFromTheUpperLeft) {
  // The numbers 1 to 4 serve as colours so that a pixel tells directly which step of the ramp it
  // got, from the darkest to the lightest.
  const mob::Ramp ramp{1, 2, 3, 4};
  Buffer b(21, 21);
  mob::shaded_ellipse(b, ramp, 10.5, 10.5, 10, 10, 1);
  EXPECT_EQ(b.get(0, 0), 0U) << "outside the ellipse";
  EXPECT_EQ(b.get(6, 6), 4U) << "upper left";
  EXPECT_EQ(b.get(15, 16), 1U) << "lower right";
  // The dither table: 4 * (y mod 4) + (x mod 4).
  EXPECT_EQ(mob::dither(0, 0), 0);
  EXPECT_EQ(mob::dither(3, 0), 10);
  // Column 5 wraps to 1, so this is entry 4 * 2 + 1 = 9.
  EXPECT_EQ(mob::dither(5, 2), 11);
  // Row 7 wraps to 3, so this is entry 4 * 3 + 2 = 14.
  EXPECT_EQ(mob::dither(2, 7), 13);
}

// The same text names the pins in mob_pins.txt, so changing the format would orphan each stored
// pin. Negative numbers keep their sign.
TEST(MobSprites, KeysNameKindFrameAndFlash) {
  EXPECT_EQ(mob::key(3, 1, true), "3:1:true");
  EXPECT_EQ(mob::key(12, 21, false), "12:21:false");
  EXPECT_EQ(mob::key(-1, -4, false), "-1:-4:false");
}

TEST(MobSprites, AThreadPaintsAKeyOnceAndTheFlashIsTheWhiteSilhouette) {
  // Starts from an empty cache, whatever earlier tests on this thread have painted.
  mob::clear_cache();
  const mob::Picture first = mob::sprite(5, 1, false);
  EXPECT_EQ(mob::sprite(5, 1, false).get(), first.get());
  const dori_canvas::image::Image* theirs = nullptr;
  // The other thread must paint its own picture. The first one is still held here, so its address
  // can't be used again by chance. The pointer is compared and never read, as the picture may have
  // gone with its thread.
  std::thread([&] { theirs = mob::sprite(5, 1, false).get(); }).join();
  EXPECT_NE(theirs, first.get());
  for (const auto& [kind, frame] : {std::pair{5, 1}, {0, 0}, {12, 21}, {2, 3}}) {
    const mob::Picture normal = mob::sprite(kind, frame, false);
    const mob::Picture flash = mob::sprite(kind, frame, true);
    ASSERT_EQ(flash->width(), normal->width());
    ASSERT_EQ(flash->height(), normal->height());
    for (std::size_t i = 0; i < normal->pixels().size(); ++i) {
      // Any painted pixel, the outline included, turns opaque white, and empty ones stay empty, so
      // the flash covers exactly the shape of the normal picture.
      EXPECT_EQ(flash->pixels()[i], normal->pixels()[i] == 0 ? 0U : 0xFFFFFFFFU) << kind << ' ' << i;
    }
  }
}

TEST(MobSprites, SizesOfEveryKindAndTheTraderForTheRest) {
  // Kinds 15 and -1 have no picture of their own and get the trader's size, that of kind 11.
  const std::map<int, std::pair<int, int>> sizes = {
      {0, {22, 18}}, {1, {26, 14}}, {2, {30, 16}}, {3, {16, 20}},  {4, {18, 34}},  {5, {18, 34}},
      {6, {26, 24}}, {7, {18, 34}}, {8, {16, 20}}, {9, {22, 18}},  {10, {22, 18}}, {11, {20, 36}},
      {12, {18, 34}}, {13, {20, 34}}, {14, {20, 34}}, {15, {20, 36}}, {-1, {20, 36}}};
  for (const auto& [kind, size] : sizes) {
    const Buffer b = mob::paint(kind, 0);
    EXPECT_EQ(b.width, size.first) << kind;
    EXPECT_EQ(b.height, size.second) << kind;
  }
  // Equal sizes alone could be chance, so the pixels are compared too, over three frames.
  for (const int frame : {0, 1, 2}) {
    EXPECT_EQ(mob::paint(15, frame).pixels, mob::paint(11, frame).pixels) << frame;
    EXPECT_EQ(mob::paint(-1, frame).pixels, mob::paint(11, frame).pixels) << frame;
  }
}

TEST(MobSprites, SlimesStretchMidHopAndSitOnTheirDarkestColour) {
  const std::map<int, std::uint32_t> darkest = {{0, 0xFF4A0E14}, {9, 0xFF5A1A0A}, {10, 0xFF5A5246}};
  for (const auto& [kind, dark] : darkest) {
    // Frames 2 and 7 show the same pose, while 0 and 1 must differ.
    EXPECT_EQ(mob::paint(kind, 2).pixels, mob::paint(kind, 7).pixels) << kind;
    EXPECT_NE(mob::paint(kind, 0).pixels, mob::paint(kind, 1).pixels) << kind;
    for (const int frame : {0, 1, 2}) {
      // The body reaches down to row 16 whatever its squash; row 17 under
      // it holds only the darkest colour and the outline.
      const Buffer b = mob::paint(kind, frame);
      // Counts the columns where the body reaches row 16. Without the check at the end, a body
      // that stopped higher up would skip the inner test in each column and pass.
      int above = 0;
      for (int x = 0; x < b.width; ++x) {
        const std::uint32_t px = b.get(x, 17);
        // The pale slime's snout hangs down to row 17 when it is squashed.
        if (kind == 10 && frame == 0 && x >= 10 && x <= 12) {
          EXPECT_EQ(px, 0xFF6E6656U) << x;
          continue;
        }
        EXPECT_TRUE(px == 0 || px == dark || px == 0xFF120708U) << kind << ' ' << frame << ' ' << x;
        // Where the body is above, row 17 must be outline, so the darkest colour can show in that
        // row only beside the body.
        if (b.get(x, 16) != 0 && b.get(x, 16) != 0xFF120708U) {
          ++above;
          EXPECT_EQ(px, 0xFF120708U) << "outline under the body, column " << x;
        }
      }
      EXPECT_GT(above, 3) << kind << ' ' << frame;
    }
  }
}

TEST(MobSprites, BatWingsAreUpOnFrameZeroAndDownOtherwise) {
  // Membrane tops in the columns clear of the body.
  const auto tops = [](const Buffer& b) {
    std::set<int> rows;
    for (int x = 0; x < b.width; ++x) {
      if (x >= 9 && x <= 17) continue;
      for (int y = 0; y < b.height; ++y) {
        if (b.get(x, y) != 0 && b.get(x, y) != 0xFF08050AU) {
          rows.insert(y);
          break;
        }
      }
    }
    return rows;
  };
  const std::set<int> up = tops(mob::paint(1, 0));
  EXPECT_EQ(*up.begin(), 1);
  EXPECT_EQ(*up.rbegin(), 4);
  // Frame 5 is beyond the first few and still has the wings down: only frame 0 lifts them.
  for (const int frame : {1, 2, 5}) {
    const std::set<int> down = tops(mob::paint(1, frame));
    EXPECT_EQ(*down.begin(), 6) << frame;
    EXPECT_EQ(*down.rbegin(), 8) << frame;
  }
}

TEST(MobSprites, WalkersCrossTheirLegsOnFrameOneAndSpreadThemOnFrameTwo) {
  // Row 28 cuts through the legs. Crossed they fill four columns, standing six side by side, and
  // spread they are two groups of three with columns 7 to 10 free between them.
  for (const int kind : {4, 5, 7}) {
    EXPECT_EQ(painted_columns(mob::paint(kind, 1), 28, kWalkerOutline), (std::set<int>{7, 8, 9, 10})) << kind;
    EXPECT_EQ(painted_columns(mob::paint(kind, 2), 28, kWalkerOutline), (std::set<int>{4, 5, 6, 11, 12, 13})) << kind;
    EXPECT_EQ(painted_columns(mob::paint(kind, 0), 28, kWalkerOutline), (std::set<int>{6, 7, 8, 9, 10, 11})) << kind;
  }
  // The skeleton's arms swing: frame 1 lowers the left one a row.
  const Buffer standing = mob::paint(5, 0);
  const Buffer swinging = mob::paint(5, 1);
  EXPECT_EQ(standing.get(3, 21), 0xFF6E6656U);
  EXPECT_EQ(swinging.get(3, 22), 0xFF6E6656U);
  EXPECT_EQ(swinging.get(13, 21), 0xFF6E6656U) << "the right arm hangs";
}

TEST(MobSprites, TheOutlineFillsTheGapsBetweenTheSkeletonsRibs) {
  const Buffer b = mob::paint(5, 0);
  // These rows are empty before the outline pass and lie between painted rows, so the pass fills
  // them. This depends on the outline going into enclosed gaps and not just round the outside.
  for (const int y : {14, 16, 18}) {
    for (const int x : {5, 6, 7, 10, 11, 12}) EXPECT_EQ(b.get(x, y), kWalkerOutline) << x << ',' << y;
  }
  EXPECT_EQ(b.get(6, 15), 0xFFCFC4AEU) << "a rib stays";
}

TEST(MobSprites, VillagersWearTheOutfitOfTheirFramesTens) {
  // The outfit is the frame's tens modulo 3: 30 gives 3 mod 3 = 0 and looks like frame 0, while 40
  // and 70 give 1 and look like frame 10.
  EXPECT_EQ(mob::paint(12, 30).pixels, mob::paint(12, 0).pixels);
  const Buffer blue = mob::paint(12, 10);
  EXPECT_EQ(mob::paint(12, 40).pixels, blue.pixels);
  EXPECT_EQ(mob::paint(12, 70).pixels, blue.pixels);
  EXPECT_EQ(blue.get(8, 15), 0xFF3A6496U) << "the blue tunic";
  EXPECT_EQ(mob::paint(12, 0).get(8, 15), 0xFF467A3AU) << "the green tunic";
  EXPECT_EQ(mob::paint(12, 20).get(8, 15), 0xFF9A6A28U) << "the ochre tunic";
  EXPECT_EQ(mob::paint(12, 20).get(8, 9), 0xFF6A4030U) << "the elder's mouth beside the beard";
  EXPECT_EQ(mob::paint(12, 0).get(9, 1), 0xFFE0B860U) << "the straw hat";
  // The pose is the frame's units: 11 strides like 1, 12 like 2.
  EXPECT_EQ(painted_columns(mob::paint(12, 11), 28, 0xFF0A0806), (std::set<int>{7, 8, 9, 10}));
  EXPECT_EQ(painted_columns(mob::paint(12, 12), 28, 0xFF0A0806), (std::set<int>{4, 5, 6, 11, 12, 13}));
}

TEST(MobSprites, TheTradersLanternFlickersAndBanditsCarryTheirWeapons) {
  // The same pixel of the lantern in two frames; the second is brighter.
  EXPECT_EQ(mob::paint(11, 0).get(16, 18), 0xFFFFC04AU);
  EXPECT_EQ(mob::paint(11, 1).get(16, 18), 0xFFFFD27AU);
  EXPECT_EQ(mob::paint(11, 1).get(17, 19), 0xFFFFF4D0U);
  EXPECT_EQ(mob::paint(13, 0).get(19, 10), 0xFFC9C0B8U) << "the blade";
  EXPECT_EQ(mob::paint(14, 0).get(16, 20), 0xFFE8E0D0U) << "the bow string";
  EXPECT_EQ(mob::paint(14, 0).get(2, 15), 0xFF5A3A28U) << "the quiver";
  // Both bandits are 20 by 34, so this is the place of the archer's quiver: the one with the blade
  // has nothing there.
  EXPECT_EQ(mob::paint(13, 0).get(2, 15), 0U);
}

// The pictures that get a pin. Kinds above 14 are left out because they come out as the trader,
// who is already in as kind 11.
std::vector<std::pair<int, int>> every_picture() {
  std::vector<std::pair<int, int>> all;
  for (int kind = 0; kind <= 14; ++kind) {
    // The villager's frame also picks the outfit, so 0 to 22 is needed to reach the third outfit
    // with its poses 0, 1 and 2. Four frames are enough to pin each of the others.
    const int frames = kind == 12 ? 23 : 4;
    for (int frame = 0; frame < frames; ++frame) all.emplace_back(kind, frame);
  }
  return all;
}

TEST(MobSprites, EveryPictureMatchesItsPin) {
  std::map<std::string, std::string> got;
  for (const auto& [kind, frame] : every_picture()) {
    got[mob::key(kind, frame, false)] = dori_world::testing::pixels_sha256(mob::paint(kind, frame).pixels);
  }
  // 56 + 23 = 79. Two pictures under one key would overwrite each other and make the count fall
  // short.
  ASSERT_EQ(got.size(), 14U * 4 + 23);
  dori_world::testing::expect_pins(got, "mob_pins.txt");
}

TEST(MobSprites, SheetOfEveryKindsFirstFourFrames) {
  // A row per kind; the villager's three outfits take rows of their own.
  std::vector<dori_world::testing::SheetPicture> sheet;
  // Copies the picture, since the painted buffer ends with the call while the sheet is put
  // together at the end.
  const auto add = [&](int kind, int frame) {
    const Buffer b = mob::paint(kind, frame);
    sheet.push_back({static_cast<std::uint32_t>(b.width), static_cast<std::uint32_t>(b.height), b.pixels});
  };
  for (int kind = 0; kind <= 14; ++kind) {
    if (kind == 12) {
      // 10 + 3 = 13 is the blue outfit in pose 3. Each outfit adds four pictures, so the rows of
      // four stay aligned and the sheet has 14 + 3 = 17 rows.
      for (const int outfit : {0, 10, 20}) {
        for (int pose = 0; pose < 4; ++pose) add(12, outfit + pose);
      }
      continue;
    }
    for (int frame = 0; frame < 4; ++frame) add(kind, frame);
  }
  dori_world::testing::expect_sheet(sheet, 4, "mob_sprites");
}

}  // namespace
