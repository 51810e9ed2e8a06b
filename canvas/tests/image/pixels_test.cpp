/*
 * Exercises a pixel buffer of straight-alpha 0xAARRGGBB words and the premultiplied cairo copy
 * made from it for drawing. The copy is reused while the pixels stay the same and replaced after a
 * write, so the tests compare surface identity as well as drawn colour. The remaining cases check
 * the bounds and length assertions and the operations that return a new image: crop with overlay,
 * darken and flip.
 */
#include "dori/canvas/image/pixels.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace dori_canvas::image {
namespace {

std::uint32_t drawn_pixel(const Image& image, int x, int y) {
  gfx::Image target = gfx::Image::create(image.width(), image.height());
  cairo_t* cr = cairo_create(target.surface());
  cairo_set_source_surface(cr, image.to_gfx_image().surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The stride is in bytes but pixels() points to 32-bit words, hence the division by 4. The word
  // read back is premultiplied, so callers compare opaque colours, which premultiplying leaves
  // unchanged.
  return target.pixels()[y * (target.stride() / 4) + x];
}

TEST(PixelImage, NewImageIsTransparentAndSetWritesTheWord) {
  Image image(2, 2);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 2; ++x) EXPECT_EQ(image.get(x, y), 0u);
  }
  image.set(1, 0, 0xff00ff00);
  EXPECT_EQ(image.pixels()[1], 0xff00ff00u);
  EXPECT_EQ(image.get(1, 0), 0xff00ff00u);
  EXPECT_EQ(image.get(0, 1), 0u);
}

TEST(PixelImage, EmptyImageHasNothingToDraw) {
  EXPECT_FALSE(Image(0, 5).to_gfx_image());
  EXPECT_FALSE(Image(5, 0).to_gfx_image());
}

TEST(PixelImage, DrawingCopyIsPremultipliedBgra) {
  const Image image = Image::from_pixels(3, 1, {0x80ff0000, 0x00ffffff, 0xff102030});
  const gfx::Image drawn = image.to_gfx_image();
  ASSERT_TRUE(drawn);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(drawn.pixels());
  // 0x80ff0000 has alpha 128, so red becomes 255 * 128 / 255 = 128; a little-endian word lies in
  // memory as blue, green, red, alpha.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 12),
            (std::vector<std::uint8_t>{0, 0, 128, 128, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0xff}));
}

TEST(PixelImage, DrawingCopyIsKeptUntilAPixelChanges) {
  Image image(2, 1);
  image.set(0, 0, 0xffff0000);
  const gfx::Image first = image.to_gfx_image();
  EXPECT_EQ(image.to_gfx_image().surface(), first.surface());
  EXPECT_EQ(drawn_pixel(image, 0, 0), 0xffff0000u);

  image.set(0, 0, 0xff0000ff);
  EXPECT_NE(image.to_gfx_image().surface(), first.surface());
  EXPECT_EQ(drawn_pixel(image, 0, 0), 0xff0000ffu);

  const std::vector<std::uint32_t> green(2, 0xff00ff00);
  // The bulk write must drop the kept copy too. Pixel 1 was never set before, so a stale copy
  // would show it transparent.
  image.copy_from(green);
  EXPECT_EQ(drawn_pixel(image, 1, 0), 0xff00ff00u);
}

TEST(PixelImageDeathTest, ProgrammingErrorsStop) {
  Image image(2, 2);
  // Each axis is checked by itself: x = 2 in row 0 would give index 2, which is inside the
  // four-word buffer but belongs to row 1.
  EXPECT_DEATH(image.get(2, 0), "assertion failed: x < self.width && y < self.height");
  EXPECT_DEATH(image.set(0, 2, 0), "assertion failed: x < self.width && y < self.height");
  EXPECT_DEATH(Image::from_pixels(2, 2, std::vector<std::uint32_t>(3)), "assertion failed");
  EXPECT_DEATH(image.copy_from(std::vector<std::uint32_t>(5)), "assertion failed");
}

TEST(PixelImage, CropWithOverlayBlendsAndMakesOpaque) {
  // Row 0 is the base, row 1 the overlay.
  const Image skin = Image::from_pixels(4, 2, {0xff102030, 0xff102030, 0x00000000, 0x40abcdef,  //
                                               0x80ffffff, 0x00123456, 0x00000000, 0xff445566});
  const Image out = skin.crop_with_overlay(0, 0, 4, 1, 0, 1);
  EXPECT_EQ(out.get(0, 0), 0xff878f97u);  // 135.97, 143.94, 151.91 truncated
  EXPECT_EQ(out.get(1, 0), 0xff102030u);  // overlay alpha 0 keeps the base
  EXPECT_EQ(out.get(2, 0), 0xff000000u);  // both transparent: opaque black
  EXPECT_EQ(out.get(3, 0), 0xff445566u);  // opaque overlay replaces the base

  // An overlay x of -1 turns the overlay off. Alpha is then forced to 0xff without scaling the
  // colour, so 0x40abcdef becomes 0xffabcdef.
  const Image plain = skin.crop_with_overlay(1, 0, 3, 1, -1, 0);
  EXPECT_EQ(std::vector<std::uint32_t>(plain.pixels().begin(), plain.pixels().end()),
            (std::vector<std::uint32_t>{0xff102030, 0xff000000, 0xffabcdef}));
}

TEST(PixelImage, DarkenedKeepsAlpha) {
  const Image image = Image::from_pixels(3, 1, {0xff2a2224, 0x80ffffff, 0xffffffff});
  const Image dark = image.darkened();
  // The values fit a factor of about 0.62 on each colour byte, truncated: 0x2a is 42, and 26.04 is
  // stored as 0x1a.
  EXPECT_EQ(dark.get(0, 0), 0xff1a1516u);
  EXPECT_EQ(dark.get(1, 0), 0x809e9e9eu);
  EXPECT_EQ(dark.get(2, 0), 0xff9e9e9eu);
}

TEST(PixelImage, FlippedMirrorsColumns) {
  const Image image = Image::from_pixels(3, 2, {1, 2, 3, 4, 5, 6});
  const Image flipped = image.flipped();
  EXPECT_EQ(std::vector<std::uint32_t>(flipped.pixels().begin(), flipped.pixels().end()),
            (std::vector<std::uint32_t>{3, 2, 1, 6, 5, 4}));
}

}  // namespace
}  // namespace dori_canvas::image
