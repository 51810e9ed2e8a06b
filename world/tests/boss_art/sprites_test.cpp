// Boss pictures: keys, what each pose and the enraged look change, the
// drawing helper's flash and the rising motes, the pins of every picture
// and a contact sheet.

#include "dori/world/boss_art.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/sample_pins.hpp"
#include "picture_goldens.hpp"

namespace {

namespace boss = dori_world::boss_art;
using boss::Buffer;

constexpr const char* kParts[] = {"golem", "golem_arm", "herald", "herald_hand", "warden", "warden_sword"};
// Poses 0 to 3, then the same poses with 10 added for the enraged look, so 11 is pose 1 enraged. A
// frame added here also needs new pins and a new count in the pin test.
constexpr int kFrames[] = {0, 1, 2, 3, 10, 11, 12, 13};

// Colours are 0xAARRGGBB with full alpha, so a comparison with a picture's pixel is exact and
// fails on a half-transparent one.
constexpr std::uint32_t kGlow1 = 0xFFE0501E;
constexpr std::uint32_t kGlow2 = 0xFFFFA040;
constexpr std::uint32_t kGlow3 = 0xFFFFE6A0;
constexpr std::uint32_t kCape2 = 0xFF8E1A26;

// The positions where two pictures of one size differ.
std::vector<std::pair<int, int>> differences(const Buffer& a, const Buffer& b) {
  // Walks the size of `a` and reads `b` at the same positions, so `b` must be at least as large.
  // An empty result means that no pixel in that area differs.
  std::vector<std::pair<int, int>> at;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.get(x, y) != b.get(x, y)) at.emplace_back(x, y);
    }
  }
  return at;
}

TEST(BossSprites, KeysRunNameFrameAndFlashTogether) {
  EXPECT_EQ(boss::key("warden_sword", 0, true), "warden_sword0true");
  EXPECT_EQ(boss::key("golem", 10, false), "golem10false");
  // Starts from an empty cache, so pictures kept by earlier tests play no part in the identity
  // checks below.
  boss::clear_cache();
  const boss::Picture hand = boss::sprite("herald_hand", 2, false);
  // Addresses are compared, not pixels: the same key must give back the kept picture, while the
  // flashed variant has a key, and so a picture, of its own.
  EXPECT_EQ(boss::sprite("herald_hand", 2, false).get(), hand.get());
  EXPECT_NE(boss::sprite("herald_hand", 2, true).get(), hand.get());
}

TEST(BossSprites, SizesAndTheHandForAnUnknownName) {
  const std::map<std::string, std::pair<int, int>> sizes = {
      {"golem", {56, 84}}, {"golem_arm", {18, 34}}, {"herald", {50, 68}},      {"herald_hand", {14, 14}},
      {"warden", {44, 74}}, {"warden_sword", {12, 46}}, {"xyz", {14, 14}}, {"", {14, 14}}};
  for (const auto& [name, size] : sizes) {
    const Buffer b = boss::paint(name, 0);
    EXPECT_EQ(b.width, size.first) << name;
    EXPECT_EQ(b.height, size.second) << name;
  }
  // Equal size alone would not prove the fallback, so the pixels of the unknown name are compared
  // with the hand's too.
  EXPECT_EQ(boss::paint("xyz", 0).pixels, boss::paint("herald_hand", 0).pixels);
}

TEST(BossSprites, LoosePartsAreTheSameOnEveryFrame) {
  for (const char* part : {"golem_arm", "herald_hand", "warden_sword"}) {
    // Frame 0 is the reference for poses and enraged frames alike, so neither may change these
    // three parts.
    const Buffer first = boss::paint(part, 0);
    for (const int frame : kFrames) EXPECT_EQ(boss::paint(part, frame).pixels, first.pixels) << part << ' ' << frame;
  }
}

TEST(BossSprites, TheGolemStridesAndItsRageOnlyAddsGlow) {
  EXPECT_EQ(boss::paint("golem", 0).pixels, boss::paint("golem", 3).pixels);
  EXPECT_NE(boss::paint("golem", 1).pixels, boss::paint("golem", 0).pixels);
  const Buffer calm = boss::paint("golem", 1);
  const Buffer enraged = boss::paint("golem", 11);
  const auto changed = differences(calm, enraged);
  // Without this, a rage that changed nothing would pass, because the loop below would have no
  // pixels to check.
  ASSERT_FALSE(changed.empty());
  for (const auto& [x, y] : changed) {
    const std::uint32_t px = enraged.get(x, y);
    EXPECT_TRUE(px == kGlow1 || px == kGlow2 || px == kGlow3 || px == 0xFF0A0606U)
        << "(" << x << ", " << y << ") is " << std::hex << px;
  }
  // The mouth glows in both looks, so it has to be told apart by shade: the darkest glow when
  // calm, the brightest when enraged.
  EXPECT_EQ(calm.get(26, 23), kGlow1) << "the calm mouth";
  EXPECT_EQ(enraged.get(26, 23), kGlow3) << "the enraged mouth";
}

TEST(BossSprites, TheWardenCrouchesItsUpperBodyOnPoseThree) {
  const Buffer stand = boss::paint("warden", 0);
  const Buffer crouch = boss::paint("warden", 3);
  // Helm, body and shoulders keep their shape three rows lower (their
  // dither follows the rows, so only the shape is the same); the seam
  // down the body keeps its colour too.
  for (const int x : {10, 16, 22, 28, 34}) {
    // Standing rows 0 to 36 land on crouched rows 3 to 39. Comparing with 0 tests just whether a
    // pixel is painted.
    for (int y = 0; y <= 36; ++y) {
      EXPECT_EQ(crouch.get(x, y + 3) != 0, stand.get(x, y) != 0) << x << ',' << y;
    }
  }
  for (int y = 27; y <= 43; ++y) EXPECT_EQ(crouch.get(22, y + 3), stand.get(22, y)) << "seam row " << y;
  // The three rows that the shifted helm leaves behind must be transparent, not a copy of the old
  // top.
  for (int y = 0; y <= 2; ++y) EXPECT_EQ(crouch.get(22, y), 0U) << "row " << y;
  // Greaves, knees and boots stay.
  for (int y = 52; y < 74; ++y) {
    for (int x = 0; x <= 17; ++x) EXPECT_EQ(crouch.get(x, y), stand.get(x, y)) << x << ',' << y;
  }
  // The cape starts at row 18 standing and at row 21 crouched.
  EXPECT_EQ(stand.get(13, 18), kCape2);
  // Row 18 plus the shift of 3 gives 21. Row 20 must still lack the cape's colour, which pins the
  // start to exactly that row.
  EXPECT_EQ(crouch.get(13, 21), kCape2);
  EXPECT_NE(crouch.get(13, 20), kCape2);
  // Enraged: gold spike tips, glowing horns, slashes on the lower cape.
  const Buffer enraged = boss::paint("warden", 10);
  EXPECT_EQ(stand.get(8, 19), 0xFFF4EBDAU);
  EXPECT_EQ(enraged.get(8, 19), kGlow3);
  EXPECT_EQ(stand.get(9, 4), 0xFFF4EBDAU);
  EXPECT_EQ(enraged.get(9, 4), kGlow2);
  // The picture is 44 wide and mirrors column x to 44 - x, so the horn at column 9 has its twin at
  // 35.
  EXPECT_EQ(enraged.get(44 - 9, 4), kGlow2) << "the mirrored horn";
  EXPECT_EQ(enraged.get(12, 60), kGlow1) << "12 + 60 is a multiple of 6";
  // One column on, 13 + 60 = 73 is no multiple of 6, so the calm pixel shows through between the
  // slashes.
  EXPECT_EQ(enraged.get(13, 60), stand.get(13, 60));
}

TEST(BossSprites, TheHeraldsRobeSwaysWithTheFramesParity) {
  EXPECT_EQ(boss::paint("herald", 1).pixels, boss::paint("herald", 3).pixels);
  // Frames 0 and 2 share the sway, but their hem dots in row 55 still tell them apart, unlike
  // frames 1 and 3, which are identical.
  const auto hem = differences(boss::paint("herald", 0), boss::paint("herald", 2));
  ASSERT_FALSE(hem.empty());
  for (const auto& [x, y] : hem) EXPECT_EQ(y, 55) << "only the hem dots differ, at column " << x;
  EXPECT_NE(boss::paint("herald", 0).pixels, boss::paint("herald", 1).pixels);
  // The rage turns the trim red.
  EXPECT_EQ(boss::paint("herald", 0).get(25, 1), 0xFF8A5AE0U);
  EXPECT_EQ(boss::paint("herald", 10).get(25, 1), 0xFFD7262DU);
}

TEST(BossSprites, DrawingPlacesTheRoundedCornerAndFlashesWhenHurt) {
  namespace ctx = dori_canvas::context;
  const Buffer hand = boss::paint("herald_hand", 0);
  // The first painted column of the hand's middle row.
  int first = 0;
  while (hand.get(first, 7) == 0) ++first;
  const std::uint32_t centre = hand.get(7, 7);
  for (const bool hurt : {false, true}) {
    ctx::Context context(40, 40);
    // With smoothing on, scaling by 2 could blend the hand's edge into its neighbours, and the
    // test for an empty column beside it would no longer be exact.
    context.state.image_smoothing = false;
    boss::draw(*context.canvas(), context.state, "herald_hand", 0, hurt, 2.5, 1.49, 2);
    // The drawing state is shared with whatever is drawn next, so the helper must leave the alpha
    // at 1 whether it flashed or not.
    EXPECT_EQ(context.state.global_alpha, 1.0);
    const std::vector<std::uint32_t> px = context.read_pixels();
    const auto at = [&](int x, int y) { return px[static_cast<std::size_t>(x + 40 * y)]; };
    // (2.5, 1.49) rounds to (3, 1); each picture pixel is 2 x 2.
    EXPECT_EQ(at(3 + 2 * first - 1, 1 + 14), 0U) << hurt;
    EXPECT_NE(at(3 + 2 * first, 1 + 14), 0U) << hurt;
    for (const int shift : {16, 8, 0}) {
      const int c = static_cast<int>((centre >> shift) & 0xFF);
      const int got = static_cast<int>((at(3 + 14, 1 + 14) >> shift) & 0xFF);
      // The flash lays white over the picture at 0.8: a channel of 100 becomes 20 + 204 = 224.
      // Unhurt, the colour stays as painted.
      const int want = hurt ? static_cast<int>(c * 0.2 + 255 * 0.8 + 0.5) : c;
      EXPECT_NEAR(got, want, 2) << "hurt " << hurt << " channel " << shift;
    }
  }
}

TEST(BossSprites, MotesTurnOldAtFortyPercentAndNeverVanish) {
  // Mote 0 has phase 1.6 * time: 0.39 at time 0.24375, 0.4 at 0.25.
  EXPECT_TRUE(boss::mote(0, 1, 0.24375, 40, 100).young);
  EXPECT_FALSE(boss::mote(0, 1, 0.25, 40, 100).young);
  // The side would shrink below a pixel this late, so the minimum of one picture pixel applies,
  // while the opacity is what remains of the phase, 1 - 0.95.
  const boss::Mote late = boss::mote(0, 3, 0.59375, 40, 100);  // phase 0.95
  EXPECT_EQ(late.side, 3.0) << "one pixel times the scale";
  EXPECT_NEAR(late.opacity, 0.05, 1e-9);
  // At time 0 the mote is at full size, three picture pixels times the scale of 2, and its height
  // is -0.15 * 100 * 2 = -30.
  const boss::Mote fresh = boss::mote(0, 2, 0, 40, 100);
  EXPECT_EQ(fresh.side, 6.0);
  EXPECT_EQ(fresh.x, 0.0);
  EXPECT_EQ(fresh.y, -30.0) << "the lowest start height, 0.15 of the rise";
  for (int i = 0; i < 18; ++i) {
    const boss::Mote m = boss::mote(i, 1, 7.3, 40, 100);
    EXPECT_GE(m.side, 1.0) << i;
    // Motes spread around the centre, so a width of 40 allows 20 to either side. Negative y is
    // upwards.
    EXPECT_LE(std::abs(m.x), 20.0) << i;
    EXPECT_LE(m.y, -15.0 + 0.5) << i;
    EXPECT_GE(m.y, -118.0 - 0.5) << i;
  }
  // Drawn: the young mote's square in the young colour, faded.
  namespace ctx = dori_canvas::context;
  ctx::Context context(60, 60);
  // Moves the origin so that mote 0, at x 0 and y -15, lands at (30, 35) on the canvas.
  context.canvas()->translate(30, 50);
  const auto young = dori_canvas::color::Color::web("#FFE6A0", 1);
  const auto old = dori_canvas::color::Color::web("#FFB060", 1);
  boss::embers(*context.canvas(), context.state, old, young, 1, 0, 40, 100);
  const std::vector<std::uint32_t> px = context.read_pixels();
  // One pixel in from the mote's position, to read its inside instead of its edge.
  const std::uint32_t square = px[static_cast<std::size_t>(30 + 1 + 60 * (50 - 15 + 1))];
  // Fading changes the alpha alone in straight-alpha pixels, so the colour can be compared exactly
  // and the alpha by a lower bound.
  EXPECT_EQ(square & 0x00FFFFFFU, 0x00FFE6A0U);
  EXPECT_GT(square >> 24, 200U);
}

TEST(BossSprites, EveryPictureMatchesItsPin) {
  std::map<std::string, std::string> got;
  for (const char* part : kParts) {
    for (const int frame : kFrames) {
      got[boss::key(part, frame, false)] = dori_world::testing::pixels_sha256(boss::paint(part, frame).pixels);
    }
  }
  // Keys that collide would overwrite each other in the map and leave fewer than 48 entries, so a
  // picture could go unpinned.
  ASSERT_EQ(got.size(), 6U * 8);
  dori_world::testing::expect_pins(got, "boss_pins.txt");
}

TEST(BossSprites, SheetOfEveryPartCalmAndEnraged) {
  std::vector<dori_world::testing::SheetPicture> sheet;
  for (const char* part : kParts) {
    for (const int frame : kFrames) {
      const Buffer b = boss::paint(part, frame);
      sheet.push_back({static_cast<std::uint32_t>(b.width), static_cast<std::uint32_t>(b.height), b.pixels});
    }
  }
  dori_world::testing::expect_sheet(sheet, 8, "boss_sprites");
}

}  // namespace
