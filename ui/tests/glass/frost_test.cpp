// The glass picture's pixels: frost, tint, plain gradient and samples.

#include <gtest/gtest.h>

#include <algorithm>

#include <string_view>
#include <vector>

#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"

namespace dori_ui::glass::backdrop {
namespace {

TEST(Frost, AFourByFourSampleBlursSpreadsAndTakesTheTint) {
  // Red rises along the rows, green down the columns, blue stays.
  std::vector<std::uint32_t> sample;
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) sample.push_back(0xFF000000u | (x * 80) << 16 | (y * 70) << 8 | 100);
  }
  const std::vector<std::uint32_t> frosted = frost_pixels(sample, 4, 4, Tint{0.1, 0.05, 0.02, 1.0}, 0.45);
  // Blurred to (118|119, 103|104, 100), L = 106 or 107, spread, then
  // 0.55 of that and 0.45 of (26, 13, 5).
  EXPECT_EQ(frosted, (std::vector<std::uint32_t>{0xFF4F3D37, 0xFF4F3D37, 0xFF503D37, 0xFF503D37,  //
                                                 0xFF4F3D37, 0xFF4F3D37, 0xFF503D37, 0xFF503D37,  //
                                                 0xFF4F3E37, 0xFF4F3E37, 0xFF4F3D37, 0xFF4F3D37,  //
                                                 0xFF4F3E37, 0xFF4F3E37, 0xFF4F3D37, 0xFF4F3D37}));
  EXPECT_TRUE(frost_pixels({}, 0, 0, Tint{}, 0.45).empty());
}

TEST(Frost, TheColumnPassesMatchTheLinePass) {
  // A larger sample, where the sums do slide: the frost's own column pass
  // against box_blur_pass through strides.
  constexpr std::size_t w = 37, h = 29;
  std::vector<std::uint32_t> sample(w * h);
  for (std::size_t i = 0; i < sample.size(); ++i) sample[i] = 0xFF000000u | (static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu);
  std::vector<std::uint32_t> a = sample, b(w * h);
  for (int round = 0; round < 3; ++round) {
    box_blur_pass(a, b, h, w, w, 1);
    box_blur_pass(b, a, w, h, 1, w);
  }
  // No spread or tint moves a grey pixel: compare through a grey copy.
  const std::vector<std::uint32_t> frosted = frost_pixels(sample, w, h, Tint{0, 0, 0, 1}, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int r = (a[i] >> 16) & 0xFF, g = (a[i] >> 8) & 0xFF, bl = a[i] & 0xFF;
    const int grey = (bl + 6 * g + 3 * r) / 10;
    auto spread = [grey](int c) { return std::clamp(grey + (c - grey) * 3 / 2, 0, 255); };
    const std::uint32_t want = 0xFF000000u | static_cast<std::uint32_t>(spread(r)) << 16 |
                               static_cast<std::uint32_t>(spread(g)) << 8 | static_cast<std::uint32_t>(spread(bl));
    ASSERT_EQ(frosted[i], want) << i;
  }
}

TEST(Frost, ThePlainGradientBlendsFromRow200To239) {
  const std::vector<std::uint32_t> pixels = plain_gradient_pixels(0.45);
  ASSERT_EQ(pixels.size(), std::size_t{kPlainWidth} * kPlainHeight);
  auto row = [&](std::size_t r) { return pixels[r * kPlainWidth + 17]; };
  EXPECT_EQ(row(0), 0xFF29262Du);
  EXPECT_EQ(row(200), 0xFF29262Du);
  EXPECT_EQ(row(201), 0xFF29262Du);
  EXPECT_EQ(row(220), 0xFF252228u);
  EXPECT_EQ(row(238), 0xFF211E24u);
  EXPECT_EQ(row(239), 0xFF211E24u);
  EXPECT_EQ(row(439), 0xFF211E24u);
}

TEST(Frost, TheTintKeepsTheHueAtValueOneTenth) {
  const struct {
    std::uint32_t colour;
    Tint tint;
  } cases[] = {
      {0xFF808080, {0.1, 0.1, 0.1, 1}},
      {0xFF000000, {0.1, 0.1, 0.1, 1}},
      {0xFF00FF00, {0.025, 0.1, 0.025, 1}},  // saturation 1, capped at 0.75
      {0xFF0000C0, {0.025, 0.025, 0.1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    const Tint t = average_tint(std::vector<std::uint32_t>(9, c.colour));
    EXPECT_NEAR(t.r, c.tint.r, 1e-12);
    EXPECT_NEAR(t.g, c.tint.g, 1e-12);
    EXPECT_NEAR(t.b, c.tint.b, 1e-12);
  }
  EXPECT_EQ(average_tint({}), (Tint{0.1, 0.1, 0.1, 1}));
}

TEST(Frost, SamplesOfScenesAndPictures) {
  std::vector<std::uint32_t> base(1280 * 800, 0xFF000000);
  base[0] = 0xFF0400FF;
  base[1] = 0xFF000000;
  base[1280] = 0xFF000000;
  base[1281] = 0xFF0000FF;
  const std::vector<std::uint32_t> half = half_sample(base);
  ASSERT_EQ(half.size(), 640u * 400u);
  EXPECT_EQ(half[0], 0xFF01007Fu) << "2 x 2 averages, rounded down";
  EXPECT_EQ(picture_sample_height(2000, 1000), 320u);
  EXPECT_EQ(picture_sample_height(1, 3), 1920u);
  EXPECT_EQ(picture_sample_height(3000, 1), 1u);
  // A wide picture is halved before it is drawn: its colour survives.
  const image::Image wide = *image::Image::from_argb(3000, 4, std::vector<std::uint32_t>(12000, 0xFF336699));
  Sample sample = picture_sample(wide);
  EXPECT_EQ(sample.width, 640u);
  EXPECT_EQ(sample.height, 1u);
  EXPECT_EQ(sample.pixels.at(320), 0xFF336699u);
  darken(sample, 0.35);  // k = round(255 x 0.72) = 184
  EXPECT_EQ(sample.pixels.at(320), 0xFF000000u | (0x33 * 184 / 255) << 16 | (0x66 * 184 / 255) << 8 | (0x99 * 184 / 255));
}

TEST(Frost, AScenePreparedAgainIsTheKeptOneWithItsPixelsHeldOnce) {
  // A worker left behind by an earlier test may prepare another scene
  // between the two: the kept one then changed, and the pair is asked again.
  bool shared = false;
  for (int attempt = 0; attempt < 3 && !shared; ++attempt) {
    const PreparedScene first = prepare_scene("sunset");
    const PreparedScene again = prepare_scene("sunset");
    ASSERT_TRUE(first.sample && again.sample);
    ASSERT_EQ(first.sample->size(), 640u * 400u);
    ASSERT_TRUE(first.base && again.base);
    shared = first.sample == again.sample && first.base->frames().front().image.pixels() ==
                                                       again.base->frames().front().image.pixels();
  }
  EXPECT_TRUE(shared) << "the kept scene's sample and base are not copied for each request";
}

// The worker finds each scene's base opaque, so that the UI thread need not
// read its pixels when a page turns the plain surface on.
TEST(Frost, EachScenesBaseIsFoundOpaqueByTheWorkerThatPaintsIt) {
  for (const char* scene : {"nether", "snow", "ocean", "space"}) {
    SCOPED_TRACE(scene);
    const PreparedScene prepared = prepare_scene(scene);
    ASSERT_TRUE(prepared.base);
    const dori_canvas::gfx::Image& base = prepared.base->frames().front().image;
    bool opaque = true;
    for (int y = 0; y < base.height() && opaque; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(base.pixels()) +
                                                               static_cast<std::ptrdiff_t>(y) * base.stride());
      opaque = std::all_of(row, row + base.width(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    }
    EXPECT_TRUE(opaque);
    EXPECT_EQ(prepared.base_opaque, opaque);
  }
}

TEST(Frost, APictureMadeOfSquaresIsTheSideOfTheLargestOfThem) {
  using pixel_scenes::kSceneWidth;
  // Squares of 8 of a colour each: side 8; a square of another colour
  // makes the side the largest whose squares it fills whole.
  std::vector<std::uint32_t> picture(pixel_scenes::kScenePixels);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const std::size_t x = i % kSceneWidth, y = i / kSceneWidth;
    picture[i] = 0xFF000000u | static_cast<std::uint32_t>((x / 8 * 31 + y / 8 * 7) & 0xFFFFFF);
  }
  EXPECT_EQ(block_side(picture), 8);
  struct Case {
    std::size_t x, y, side;
    std::int32_t found;
  };
  for (const Case c : {Case{4, 0, 4, 4}, Case{0, 12, 4, 4}, Case{642, 6, 2, 2}, Case{4, 0, 1, 1}, Case{1279, 799, 1, 1},
                       Case{8, 8, 8, 8}}) {
    std::vector<std::uint32_t> changed = picture;
    for (std::size_t y = c.y; y < c.y + c.side; ++y) {
      for (std::size_t x = c.x; x < c.x + c.side; ++x) changed[y * kSceneWidth + x] ^= 0x10;
    }
    EXPECT_EQ(block_side(changed), c.found) << c.x << ", " << c.y;
  }
  EXPECT_EQ(block_side(std::vector<std::uint32_t>(100, 0)), 1) << "not a whole surface";
  const std::vector<std::uint32_t> kept = one_pixel_a_block(picture, 8);
  ASSERT_EQ(kept.size(), std::size_t{160} * 100);
  EXPECT_EQ(kept[1 * 160 + 3], picture[8 * kSceneWidth + 24]);
  EXPECT_TRUE(one_pixel_a_block(picture, 3).empty()) << "3 divides neither side";
}

// A prepared scene keeps its base a pixel to each of its squares of like
// pixels (sunset's is made of 2 x 2 squares: 1 MB instead of 4, the old
// code's 1280 x 800), each the square's colour; a base of 2 x 2 squares is
// its own half sample and is drawn from the sample's pixels.
TEST(Frost, AScenesBaseIsKeptAPixelToEachSquareOfLikePixels) {
  using pixel_scenes::kSceneHeight;
  using pixel_scenes::kSceneWidth;
  struct Case {
    const char* scene;
    std::int32_t side;
  };
  for (const Case c : {Case{"sunset", 2}, Case{"snow", 2}, Case{"space", 1}}) {
    SCOPED_TRACE(c.scene);
    const pixel_scenes::ScenePixels whole = pixel_scenes::paint_scene(c.scene);
    const PreparedScene prepared = prepare_scene(c.scene);
    ASSERT_TRUE(prepared.base);
    EXPECT_EQ(prepared.base_side, c.side);
    const dori_canvas::gfx::Image& base = prepared.base->frames().front().image;
    ASSERT_EQ(base.width(), kSceneWidth / c.side);
    ASSERT_EQ(base.height(), kSceneHeight / c.side);
    bool same = true;
    for (int y = 0; y < kSceneHeight && same; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(base.pixels()) +
                                                               static_cast<std::ptrdiff_t>(y / c.side) * base.stride());
      for (int x = 0; x < kSceneWidth && same; ++x) {
        same = row[x / c.side] == whole.base[std::size_t(y) * kSceneWidth + std::size_t(x)];
      }
    }
    EXPECT_TRUE(same) << "a kept pixel unlike its square";
    ASSERT_TRUE(prepared.sample);
    const void* pixels = base.pixels();
    const bool on_the_sample = pixels == static_cast<const void*>(prepared.sample->data());
    EXPECT_EQ(on_the_sample, c.side == 2);
    // The overlays are kept as they are: one kept a pixel to a square would
    // be made whole again in every paint over it.
    for (std::size_t i = 0; i < prepared.overlays.size(); ++i) {
      const CroppedLayer& o = prepared.overlays[i];
      if (!o.picture) continue;
      EXPECT_EQ(o.picture->width(), o.width) << "overlay " << i + 1;
      EXPECT_EQ(o.picture->height(), o.height) << "overlay " << i + 1;
    }
  }
}

}  // namespace
}  // namespace dori_ui::glass::backdrop
