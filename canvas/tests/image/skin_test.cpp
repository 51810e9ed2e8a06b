/*
 * Checks how a skin texture is cut into body-part pictures and assembled into a front figure, for
 * 64 x 64 skins, 64 x 32 legacy skins and slim arms. Test skins carry their own coordinates in the
 * colour of each painted pixel, so an expected picture is computed from the rectangle it should
 * come from and a wrong offset shows up in the failing word. SkinParts::load is tested as the
 * decoding step in front of SkinParts::cut, with the built-in skin as its fallback. The separate
 * skin_front_picture makes an enlarged figure under different rules: it copies legacy limbs
 * without mirroring and replaces pixels instead of blending them.
 */
#include "dori/canvas/image/skin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec_fixtures.hpp"

namespace dori_canvas::image {
namespace {

using Words = std::vector<std::uint32_t>;

// Flattens row by row from the top left, the same order in which region() builds its expected
// words.
Words words(const Image& image) { return Words(image.pixels().begin(), image.pixels().end()); }

Words row(const Image& image, std::uint32_t y) {
  Words out;
  for (std::uint32_t x = 0; x < image.width(); ++x) out.push_back(image.get(x, y));
  return out;
}

// On a 32-high skin only the first clause can match, which is the head's second layer. From row 48
// down, columns 16 to 47 are left out because the left leg and left arm have their first layer
// there.
bool second_layer(std::uint32_t x, std::uint32_t y) {
  return (y < 16 && x >= 32) || (y >= 32 && y < 48) || (y >= 48 && (x < 16 || x >= 48));
}

// Every first-layer pixel says where it came from: opaque, red = x,
// green = y, blue 0x11; second layers are transparent until painted.
Image tagged_skin(std::uint32_t height) {
  // A new image is transparent, so the second-layer pixels skipped below stay 0.
  Image skin(64, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      if (!second_layer(x, y)) skin.set(x, y, 0xff000000u | (x << 16) | (y << 8) | 0x11u);
    }
  }
  return skin;
}

// Must stay the same formula as in tagged_skin, since tests compare its words with pixels cut from
// that skin.
constexpr std::uint32_t at(std::uint32_t x, std::uint32_t y) { return 0xff000000u | (x << 16) | (y << 8) | 0x11u; }

// Paints a second-layer rectangle opaque, tagged 0x22.
void paint_overlay(Image& skin, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  for (std::uint32_t k = 0; k < h; ++k) {
    for (std::uint32_t j = 0; j < w; ++j) skin.set(x + j, y + k, 0xff000000u | ((x + j) << 16) | ((y + k) << 8) | 0x22u);
  }
}

// Differs from at() only in the blue byte, so a comparison tells which layer a pixel came from
// even at equal coordinates.
constexpr std::uint32_t over(std::uint32_t x, std::uint32_t y) {
  return 0xff000000u | (x << 16) | (y << 8) | 0x22u;
}

// What a picture of size w x h cut from (x, y) holds when nothing covers it.
Words region(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, bool second = false,
             bool flip = false) {
  Words out;
  for (std::uint32_t k = 0; k < h; ++k) {
    for (std::uint32_t j = 0; j < w; ++j) {
      // Flipping reverses the columns inside the rectangle and keeps the rows: with w = 4, j = 0
      // reads column 3, so a flipped region at x = 40 starts with the pixel from x = 43.
      const std::uint32_t c = flip ? w - 1 - j : j;
      out.push_back(second ? over(x + c, y + k) : at(x + c, y + k));
    }
  }
  return out;
}

// The member pointer lets one loop reach a different picture of SkinParts per table entry; the
// numbers are the first-layer rectangle in the skin.
struct Part {
  const char* name;
  const SkinParts::Picture SkinParts::*field;
  std::uint32_t x, y, w, h;
};

// Limb entries are the side faces, not the fronts: the right arm's side starts at x = 40, its
// front at x = 44. The torso square takes just the top 8 of the body front's 12 rows.
const Part kSides[] = {
    {"head_right", &SkinParts::head_right, 0, 8, 8, 8},   {"head_left", &SkinParts::head_left, 16, 8, 8, 8},
    {"body_right", &SkinParts::body_right, 16, 20, 4, 12}, {"body_left", &SkinParts::body_left, 28, 20, 4, 12},
    {"arm_right", &SkinParts::arm_right, 40, 20, 4, 12},   {"arm_left", &SkinParts::arm_left, 40, 52, 4, 12},
    {"leg_right", &SkinParts::leg_right, 0, 20, 4, 12},    {"leg_left", &SkinParts::leg_left, 24, 52, 4, 12},
    {"face_square", &SkinParts::face_square, 8, 8, 8, 8},  {"torso_square", &SkinParts::torso_square, 20, 20, 8, 8},
};

TEST(SkinParts, EachPictureComesFromItsRectangle) {
  const SkinParts parts = SkinParts::cut(tagged_skin(64), false, false);
  for (const Part& part : kSides) {
    // The inner .* selects the picture member and the outer * dereferences it to the image.
    const Image& picture = *(parts.*part.field);
    EXPECT_EQ(picture.width(), part.w) << part.name;
    EXPECT_EQ(words(picture), region(part.x, part.y, part.w, part.h)) << part.name;
  }
  EXPECT_EQ(words(*parts.arm_right_dark), words(parts.arm_right->darkened()));
  EXPECT_EQ(words(*parts.arm_left_dark), words(parts.arm_left->darkened()));
  EXPECT_EQ(words(*parts.leg_right_dark), words(parts.leg_right->darkened()));
  EXPECT_EQ(words(*parts.leg_left_dark), words(parts.leg_left->darkened()));
  // The square holds the lower 8 rows of both leg fronts, which start at y = 20 and y = 52. Its
  // row 2 is therefore skin row 20 + 4 + 2 = 26 on the left half and 52 + 4 + 2 = 58 on the right
  // half.
  EXPECT_EQ(row(*parts.legs_square, 2), (Words{at(4, 26), at(5, 26), at(6, 26), at(7, 26),  //
                                              at(20, 58), at(21, 58), at(22, 58), at(23, 58)}));
}

TEST(SkinParts, SecondLayersCoverTheFirst) {
  struct Layer {
    const char* name;
    const SkinParts::Picture SkinParts::*field;
    std::uint32_t x, y, w, h;
  };
  // The shift from first to second layer depends on the part: the head moves 32 columns right, the
  // body and right limbs 16 rows down, the left arm 16 columns right (40 to 56) and the left leg
  // 16 columns left (24 to 8).
  const Layer layers[] = {{"head_right", &SkinParts::head_right, 32, 8, 8, 8},
                          {"head_left", &SkinParts::head_left, 48, 8, 8, 8},
                          {"body_right", &SkinParts::body_right, 16, 36, 4, 12},
                          {"body_left", &SkinParts::body_left, 28, 36, 4, 12},
                          {"arm_right", &SkinParts::arm_right, 40, 36, 4, 12},
                          {"arm_left", &SkinParts::arm_left, 56, 52, 4, 12},
                          {"leg_right", &SkinParts::leg_right, 0, 36, 4, 12},
                          {"leg_left", &SkinParts::leg_left, 8, 52, 4, 12},
                          {"face_square", &SkinParts::face_square, 40, 8, 8, 8},
                          {"torso_square", &SkinParts::torso_square, 20, 36, 8, 8}};
  for (const Layer& layer : layers) {
    // A fresh skin per entry keeps an earlier overlay from hiding a wrong rectangle in a later
    // one.
    Image skin = tagged_skin(64);
    paint_overlay(skin, layer.x, layer.y, layer.w, layer.h);
    const SkinParts parts = SkinParts::cut(skin, false, false);
    EXPECT_EQ(words(*(parts.*layer.field)), region(layer.x, layer.y, layer.w, layer.h, true)) << layer.name;
  }
}

TEST(SkinParts, FrontFigureIsComposedOfSixPieces) {
  Image skin = tagged_skin(64);
  paint_overlay(skin, 40, 8, 8, 8);  // head front second layer
  const SkinParts parts = SkinParts::cut(skin, false, false);
  const Image& figure = *parts.front_figure;
  ASSERT_EQ(figure.width(), 16u);
  ASSERT_EQ(figure.height(), 32u);
  // The head is 8 wide and sits in columns 4 to 11; the arm columns beside it stay transparent.
  EXPECT_EQ(row(figure, 0), (Words{0, 0, 0, 0, over(40, 8), over(41, 8), over(42, 8), over(43, 8), over(44, 8),
                                   over(45, 8), over(46, 8), over(47, 8), 0, 0, 0, 0}));
  Words arms_and_body;
  for (std::uint32_t x = 0; x < 4; ++x) arms_and_body.push_back(at(44 + x, 21));
  for (std::uint32_t x = 0; x < 8; ++x) arms_and_body.push_back(at(20 + x, 21));
  for (std::uint32_t x = 0; x < 4; ++x) arms_and_body.push_back(at(36 + x, 53));
  // Figure row 9 is the second row of the arms and body, which start at row 8, so it reads skin
  // row 21, or 53 for the left arm.
  EXPECT_EQ(row(figure, 9), arms_and_body);
  EXPECT_EQ(row(figure, 31), (Words{0, 0, 0, 0, at(4, 31), at(5, 31), at(6, 31), at(7, 31), at(20, 63), at(21, 63),
                                    at(22, 63), at(23, 63), 0, 0, 0, 0}));
}

TEST(SkinParts, SlimArms) {
  const SkinParts parts = SkinParts::cut(tagged_skin(64), false, true);
  // A slim arm's front is 3 wide instead of 4, so the side face after it begins at 36 + 3 = 39.
  // The right arm's side lies before its front and keeps x = 40.
  EXPECT_EQ(words(*parts.arm_left), region(39, 52, 4, 12));
  EXPECT_EQ(words(*parts.arm_right), region(40, 20, 4, 12));
  // The missing column is on the outside of each arm, so both arms still touch the body and
  // columns 0 and 15 are empty.
  EXPECT_EQ(row(*parts.front_figure, 8),
            (Words{0, at(44, 20), at(45, 20), at(46, 20), at(20, 20), at(21, 20), at(22, 20), at(23, 20), at(24, 20),
                   at(25, 20), at(26, 20), at(27, 20), at(36, 52), at(37, 52), at(38, 52), 0}));
}

TEST(SkinParts, LegacySkinMirrorsTheRightLimbs) {
  Image skin = tagged_skin(32);
  paint_overlay(skin, 32, 8, 8, 8);  // the head keeps its second layer
  for (bool slim : {false, true}) {
    const SkinParts parts = SkinParts::cut(skin, true, slim);
    EXPECT_EQ(words(*parts.arm_right), region(40, 20, 4, 12));
    // A 32-high skin has no left limbs, so they are mirrored from the right ones.
    EXPECT_EQ(words(*parts.arm_left), region(40, 20, 4, 12, false, true));
    EXPECT_EQ(words(*parts.leg_left), region(0, 20, 4, 12, false, true));
    EXPECT_EQ(words(*parts.head_right), region(32, 8, 8, 8, true));
    // Mirroring makes the two halves meet at the same skin column, 7.
    EXPECT_EQ(row(*parts.legs_square, 0),
              (Words{at(4, 24), at(5, 24), at(6, 24), at(7, 24), at(7, 24), at(6, 24), at(5, 24), at(4, 24)}));
    const Words figure_row = row(*parts.front_figure, 8);
    if (slim) {
      // The three front columns 44 to 46 are mirrored and the gap stays on the outer edge, in
      // column 15.
      EXPECT_EQ(Words(figure_row.begin() + 12, figure_row.end()), (Words{at(46, 20), at(45, 20), at(44, 20), 0}));
    } else {
      EXPECT_EQ(Words(figure_row.begin() + 12, figure_row.end()),
                (Words{at(47, 20), at(46, 20), at(45, 20), at(44, 20)}));
    }
    EXPECT_EQ(row(*parts.front_figure, 20)[8], at(7, 20));
  }
}

constexpr std::uint32_t kSkin = 0xffc99a7c, kEye = 0xff201818, kTrousers = 0xff3a3540, kShoe = 0xff17131a;

void expect_default_set(const SkinParts& parts, const std::string& why) {
  EXPECT_EQ(row(*parts.face_square, 3), (Words{kSkin, kEye, kEye, kSkin, kSkin, kEye, kEye, kSkin})) << why;
  // Rows 0 to 5 of the leg square are trousers and rows 6 and 7 are shoe.
  for (std::uint32_t y = 0; y < 8; ++y) EXPECT_EQ(row(*parts.legs_square, y), Words(8, y < 6 ? kTrousers : kShoe)) << why;
  // These are the lowest two arm rows. Four filled columns on either side are expected even when
  // slim is true, so the fallback must be cut with wide arms whatever the caller asked for.
  for (std::uint32_t y : {18u, 19u}) {
    const Words r = row(*parts.front_figure, y);
    EXPECT_EQ(Words(r.begin(), r.begin() + 4), Words(4, kSkin)) << why;
    EXPECT_EQ(Words(r.begin() + 12, r.end()), Words(4, kSkin)) << why;
  }
}

TEST(SkinParts, DefaultSkinServesWhateverCannotBeUsed) {
  // Solid green appears nowhere in the expected set, so using any of these pixels would fail the
  // comparison. Both images are encoded as PNG, and it is their size that rules them out; the
  // garbage bytes cannot be decoded.
  const Words big(128 * 128, 0xff00ff00);
  const Words odd(64 * 48, 0xff00ff00);
  const testing::Bytes encoded_big = testing::encode_png(128, 128, big);
  const testing::Bytes encoded_odd = testing::encode_png(64, 48, odd);
  const testing::Bytes garbage{0x89, 'P', 'N', 'G', 1, 2, 3};
  for (bool slim : {false, true}) {
    expect_default_set(SkinParts::load(std::nullopt, slim), "no bytes");
    expect_default_set(SkinParts::load(encoded_big, slim), "128x128");
    expect_default_set(SkinParts::load(encoded_odd, slim), "64x48");
    expect_default_set(SkinParts::load(garbage, slim), "garbage");
  }
}

TEST(SkinParts, LoadsEncodedSkins) {
  const Image skin = tagged_skin(64);
  const SkinParts parts = SkinParts::load(testing::encode_png(64, 64, words(skin)), true);
  EXPECT_EQ(words(*parts.arm_left), region(39, 52, 4, 12));
  // load takes no legacy flag, so the 32-pixel height alone must select the mirrored layout.
  const Image legacy = tagged_skin(32);
  const SkinParts old = SkinParts::load(testing::encode_png(64, 32, words(legacy)), false);
  EXPECT_EQ(words(*old.leg_left), region(0, 20, 4, 12, false, true));
}

TEST(SkinParts, BuiltinSkinUsesSevenColoursAndLeavesSecondLayersClear) {
  const Image skin = builtin_skin();
  ASSERT_EQ(skin.width(), 64u);
  ASSERT_EQ(skin.height(), 64u);
  std::vector<std::uint32_t> colours;
  for (std::uint32_t p : skin.pixels()) {
    // Transparent words are left out of the count, so the seven are the painted colours.
    if (p != 0 && std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
  }
  EXPECT_EQ(colours.size(), 7u);
  EXPECT_EQ(skin.get(40, 8), 0u);   // head second layer
  EXPECT_EQ(skin.get(20, 36), 0u);  // body second layer
  EXPECT_EQ(skin.get(24, 25), 0xffd7262du);
  const SkinParts parts = SkinParts::cut(skin, false, false);
  // Tolerance 0 demands an exact match with the stored image.
  EXPECT_TRUE(testing::matches_golden(parts.front_figure->to_gfx_image(), "default_skin_front", 0));
}

// The tile picture's canvas pixel (x, y): the top-left of its 4 x 4 block,
// which the whole block repeats.
std::uint32_t front_at(const Image& picture, std::uint32_t x, std::uint32_t y) {
  // Two opposite corners stand for the block; the 12 pixels other than the corners are not
  // compared.
  const std::uint32_t p = picture.get(x * 4, y * 4);
  EXPECT_EQ(picture.get(x * 4 + 3, y * 4 + 3), p) << x << ", " << y;
  return p;
}

TEST(SkinFrontPicture, ArmsByWidthAndTheLegacyLayout) {
  // Unlike SkinParts::cut, the legacy case copies the right limbs unmirrored: the left arm reads
  // 44 to 47 in rising order and the left leg starts at x = 4, not 7.
  const struct {
    const char* name;
    std::uint32_t height;
    bool slim;
    // Canvas row 8 (the arms' top) by column, and row 20 column 8 (the left leg).
    Words arms;
    std::uint32_t left_leg;
  } cases[] = {
      {"classic", 64, false, {at(44, 20), at(45, 20), at(46, 20), at(47, 20), at(36, 52), at(37, 52), at(38, 52), at(39, 52)}, at(20, 52)},
      {"slim", 64, true, {0, at(44, 20), at(45, 20), at(46, 20), at(36, 52), at(37, 52), at(38, 52), 0}, at(20, 52)},
      {"legacy", 32, false, {at(44, 20), at(45, 20), at(46, 20), at(47, 20), at(44, 20), at(45, 20), at(46, 20), at(47, 20)}, at(4, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Image> picture = skin_front_picture(tagged_skin(c.height), c.slim);
    ASSERT_TRUE(picture);
    // The 16 x 32 figure is enlarged four times, giving 64 x 128.
    ASSERT_EQ(picture->width(), 64u);
    ASSERT_EQ(picture->height(), 128u);
    Words arms;
    // Columns 4 to 11 are skipped because the body fills them in this row.
    for (const std::uint32_t x : {0u, 1u, 2u, 3u, 12u, 13u, 14u, 15u}) arms.push_back(front_at(*picture, x, 8));
    EXPECT_EQ(arms, c.arms);
    EXPECT_EQ(front_at(*picture, 4, 0), at(8, 8)) << "the face";
    EXPECT_EQ(front_at(*picture, 4, 8), at(20, 20)) << "the body";
    EXPECT_EQ(front_at(*picture, 4, 20), at(4, 20)) << "the right leg";
    EXPECT_EQ(front_at(*picture, 8, 20), c.left_leg);
  }
}

TEST(SkinFrontPicture, TheOuterLayerReplacesOnlyWhereItHasAlpha) {
  for (const std::uint32_t height : {64u, 32u}) {
    SCOPED_TRACE(height);
    Image skin = tagged_skin(height);
    // The hat pixel at (40, 8) lies over the face pixel at (8, 8). It must arrive with its alpha
    // of 0x80 intact, since the layers are not blended.
    skin.set(40, 8, 0x80123456u);  // the hat's first pixel, half seen
    skin.set(41, 8, 0x00abcdefu);  // clear, whatever its colour
    const std::optional<Image> picture = skin_front_picture(skin, false);
    ASSERT_TRUE(picture);
    // A legacy skin has no outer layer, not even the hat.
    EXPECT_EQ(front_at(*picture, 4, 0), height == 64 ? 0x80123456u : at(8, 8));
    // Alpha 0 keeps the face pixel at both heights, even though the hat word has a colour.
    EXPECT_EQ(front_at(*picture, 5, 0), at(9, 8));
  }
}

TEST(SkinFrontPicture, SizesWithoutAPicture) {
  EXPECT_FALSE(skin_front_picture(Image(64, 48), false)) << "neither 32 nor 64 high";
  EXPECT_FALSE(skin_front_picture(Image(32, 64), false)) << "under 64 wide";
  // The picture keeps its 64-pixel width however large the skin is.
  const std::optional<Image> large = skin_front_picture(Image(128, 128), false);
  ASSERT_TRUE(large) << "a high-resolution skin still gets a picture";
  EXPECT_EQ(large->width(), 64u);
}

}  // namespace
}  // namespace dori_canvas::image
