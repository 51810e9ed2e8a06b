// The scene catalogue: which ids paint what, that paintings repeat bit for
// bit (also on two threads at once), the frozen digests of every buffer and
// crop box, and golden pictures of the eight scenes.

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "dori/core/download/download.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "glass/pixel_scenes/canvas.hpp"
#include "glass/pixel_scenes/scene_cache.hpp"
#include "golden_text.hpp"
#include "scene3d/exact_golden.hpp"

namespace dori_ui::glass::pixel_scenes {
namespace {

std::string digest(const std::vector<std::uint32_t>& pixels) {
  std::string bytes;
  bytes.reserve(pixels.size() * 4);
  for (const std::uint32_t p : pixels) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((p >> shift) & 0xFF));
  }
  return dori_core::download::sha256_hex(bytes);
}

// One line per buffer: the base's SHA-256 (pixels as little-endian words),
// then each present overlay's with its crop box.
std::string digest_lines(std::string_view id, const ScenePixels& pixels) {
  std::ostringstream out;
  out << id << " base " << digest(pixels.base) << '\n';
  for (std::size_t i = 0; i < pixels.overlays.size(); ++i) {
    if (!pixels.overlays[i]) continue;
    const backdrop::CroppedLayer box = backdrop::crop_layer(*pixels.overlays[i]);
    out << id << " overlay" << i + 1 << ' ' << digest(*pixels.overlays[i]) << " box " << box.x << ' ' << box.y << ' '
        << box.width << ' ' << box.height << '\n';
  }
  return out.str();
}

// What the backdrop shows at rest: the base with each overlay laid over it
// in turn, every 4th pixel of every 4th row.
std::optional<image::Image> shown_reduced(const ScenePixels& pixels) {
  std::vector<std::uint32_t> small;
  small.reserve(320 * 200);
  for (std::int32_t y = 0; y < kSceneHeight; y += 4) {
    for (std::int32_t x = 0; x < kSceneWidth; x += 4) {
      const std::size_t i = std::size_t(y) * kSceneWidth + std::size_t(x);
      std::uint32_t p = pixels.base[i];
      for (const auto& overlay : pixels.overlays) {
        if (overlay) p = blend_opaque(p, (*overlay)[i], (*overlay)[i] >> 24);
      }
      small.push_back(p);
    }
  }
  return image::Image::from_argb(320, 200, small);
}

TEST(PixelSceneCatalogue, EveryUnknownIdPaintsTheSpaceScene) {
  const ScenePixels& space = painted_scene("space");
  for (const std::string_view id : {"Space", "", "xyz", "nether "}) {
    EXPECT_TRUE(same_scene_pixels(paint_scene(id), space)) << '"' << id << '"';
  }
}

TEST(PixelSceneCatalogue, EveryIdPaintsItsOwnScene) {
  for (std::size_t i = 0; i < kSceneIds.size(); ++i) {
    for (std::size_t j = i + 1; j < kSceneIds.size(); ++j) {
      EXPECT_NE(painted_scene(kSceneIds[i]).base, painted_scene(kSceneIds[j]).base)
          << kSceneIds[i] << " " << kSceneIds[j];
    }
  }
}

TEST(PixelSceneCatalogue, PaintingRepeatsBitForBitAlsoOnTwoThreadsAtOnce) {
  EXPECT_TRUE(same_scene_pixels(paint_scene("nether"), painted_scene("nether")));
  ScenePixels a, b;
  std::thread first([&] { a = paint_scene("sakura"); });
  std::thread second([&] { b = paint_scene("sakura"); });
  first.join();
  second.join();
  EXPECT_TRUE(same_scene_pixels(a, painted_scene("sakura")));
  EXPECT_TRUE(same_scene_pixels(b, painted_scene("sakura")));
  std::thread third([&] { a = paint_scene("ocean"); });
  std::thread fourth([&] { b = paint_scene("snow"); });
  third.join();
  fourth.join();
  EXPECT_TRUE(same_scene_pixels(a, painted_scene("ocean")));
  EXPECT_TRUE(same_scene_pixels(b, painted_scene("snow")));
}

// Every step-th pixel of every step-th row of a whole buffer.
std::vector<std::uint32_t> samples_of(const std::vector<std::uint32_t>& whole, std::int32_t step) {
  std::vector<std::uint32_t> out;
  for (std::int32_t y = 0; y < kSceneHeight; y += step) {
    for (std::int32_t x = 0; x < kSceneWidth; x += step) out.push_back(whole[std::size_t(y) * kSceneWidth + std::size_t(x)]);
  }
  return out;
}

TEST(PixelSceneCatalogue, ASampledPaintingHasTheWholePicturesPixelsAtItsSamples) {
  // Steps that fall on and between the scenes' 4- and 8-pixel cells, and
  // shapes that start between samples.
  for (const std::int32_t step : {2, 5, 8, 32}) {
    for (const std::string_view id : kSceneIds) {
      const ScenePixels& whole = painted_scene(id);
      const ScenePixels sampled = paint_scene(id, step);
      EXPECT_EQ(sampled.base, samples_of(whole.base, step)) << id << " step " << step;
      for (std::size_t i = 0; i < whole.overlays.size(); ++i) {
        ASSERT_EQ(sampled.overlays[i].has_value(), whole.overlays[i].has_value()) << id << " overlay " << i + 1;
        if (whole.overlays[i]) {
          EXPECT_EQ(*sampled.overlays[i], samples_of(*whole.overlays[i], step)) << id << " overlay " << i + 1;
        }
      }
    }
  }
  // A step that divides neither side paints the whole picture.
  for (const std::int32_t step : {0, -8, 3, 7}) {
    EXPECT_EQ(sample_step(step), 1) << step;
    EXPECT_TRUE(same_scene_pixels(paint_scene("sunset", step), painted_scene("sunset"))) << step;
  }
}

TEST(PixelSceneCatalogue, BuffersAndCropBoxesKeepTheirDigests) {
  std::string text;
  for (const std::string_view id : kSceneIds) text += digest_lines(id, painted_scene(id));
  EXPECT_TRUE(dori_ui::testing::matches_kept_text(text, "pixel_scene_digests.txt"));
}

TEST(PixelSceneCatalogue, ScenesMatchTheirGoldenPictures) {
  for (const std::string_view id : kSceneIds) {
    EXPECT_TRUE(dori_ui::testing::matches_exactly(shown_reduced(painted_scene(id)),
                                                  "pixel_scene_" + std::string(id) + "_320x200"));
  }
}

}  // namespace
}  // namespace dori_ui::glass::pixel_scenes
