#include "dori/launcher/widgets/head.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace dori_launcher::widgets {
namespace {

constexpr std::uint32_t kFace = 0xFF112233u;
constexpr std::uint32_t kHat = 0xFFAA0000u;

// A skin filled with the face colour in the face area and `hat` in the hat area.
std::vector<std::uint32_t> skin(std::uint32_t width, std::uint32_t height, std::uint32_t hat) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
  for (std::uint32_t y = 8; y < std::min(height, 16u); ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      pixels[y * width + 8 + x] = kFace;
      pixels[y * width + 40 + x] = hat;
    }
  }
  return pixels;
}

TEST(HeadLetter, FullUnicodeUpperCase) {
  struct Case {
    const char* name;
    const char* letter;
  } cases[] = {{"", "?"}, {"steve", "S"}, {"\xC3\x9F" "ert", "SS"}, {"\xC3\xA9mile", "\xC3\x89"}, {"9lives", "9"}};
  for (const auto& c : cases) EXPECT_EQ(head_letter(c.name), c.letter) << c.name;
}

TEST(FacePixels, HatOverTheFaceByAlphaAndOldSkins) {
  struct Case {
    std::uint32_t height;
    std::uint32_t hat;
    std::uint32_t shown;
  } cases[] = {
      {64, kHat, kHat},                      // a 64 x 64 skin draws its hat
      {32, kHat, kFace},                     // an old skin with an opaque hat area: bare face
      {64, 0x0D00FF00u, 0x0D00FF00u},        // alpha 13 replaces the face pixel
      {64, 0x0C00FF00u, kFace},              // alpha 12 leaves it
      {32, 0x0D00FF00u, 0x0D00FF00u},        // a see-through hat area on an old skin is drawn
  };
  for (const auto& c : cases) {
    const auto pixels = skin(64, c.height, c.hat);
    const auto face = face_pixels(pixels, 64, c.height, 40);
    ASSERT_TRUE(face) << c.height;
    ASSERT_EQ(face->size(), 40u * 40u);
    EXPECT_EQ((*face)[0], c.shown) << c.height << " " << std::hex << c.hat;
  }
  EXPECT_FALSE(face_pixels(skin(63, 64, kHat), 63, 64, 40));
  EXPECT_FALSE(face_pixels(skin(64, 15, kHat), 64, 15, 40));
  EXPECT_TRUE(face_pixels(skin(64, 16, kHat), 64, 16, 40));
}

TEST(FacePixels, EachSkinPixelIsAnExactBlock) {
  std::vector<std::uint32_t> pixels(64 * 64, 0);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) pixels[(8 + y) * 64 + 8 + x] = 0xFF000000u | (y << 8) | x;
  }
  const auto face = face_pixels(pixels, 64, 64, 40);
  ASSERT_TRUE(face);
  for (std::uint32_t y = 0; y < 40; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      ASSERT_EQ((*face)[y * 40 + x], 0xFF000000u | ((y / 5) << 8) | (x / 5)) << x << "," << y;
    }
  }
  EXPECT_EQ(face_pixels(pixels, 64, 64, 28.5)->size(), 29u * 29u);  // halves round away from zero
}

}  // namespace
}  // namespace dori_launcher::widgets
