// The built-in capes' animations the build draws into the resource folder.

#include <gtest/gtest.h>

#include <set>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/core/env.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace gif_frames = dori_core::data::gif_frames;

// Decodes each offer's GIF twice: as whole textures for import, then as the cape's own picture, 22
// by 17 pixels. An ASSERT ends the test at the first cape that fails it, while an EXPECT lets the
// remaining frames and capes be checked too.
TEST(BuiltInCapes, EachShipsAnAnimated64By32CapeTexture) {
  dori::testsupport::TempDir data;
  dori_core::Env env;
  env.data_dir = data.path();
  env.resources_dir = DORI_APP_RESOURCES;
  for (const auto& offer : dori_core::data::catalog::builtin_capes()) {
    const auto bytes = dori_core::data::cape_library::offer_gif(env, offer);
    ASSERT_TRUE(bytes) << bytes.error().full();
    const auto textures = gif_frames::decode_for_import(*bytes, dori_canvas::codec::kOwnPicture, 4294967295u);
    ASSERT_TRUE(textures) << offer.id;
    ASSERT_GE(textures->size(), 8u) << offer.id;
    const auto capes = gif_frames::decode(*bytes, 1);
    ASSERT_TRUE(capes) << offer.id;
    // Equal frames collapse into one entry here, so the size of the set counts the different
    // pictures.
    std::set<std::vector<std::uint8_t>> distinct;
    for (std::size_t i = 0; i < textures->size(); ++i) {
      EXPECT_EQ((*textures)[i].image.width, 64u) << offer.id;
      EXPECT_EQ((*textures)[i].image.height, 32u) << offer.id;
      const gif_frames::RgbaImage& cape = (*capes)[i].image;
      EXPECT_EQ(cape.width, 22u);
      EXPECT_EQ(cape.height, 17u);
      // The cape's faces are opaque; the rest of the texture is clear.
      for (std::size_t p = 3; p < cape.pixels.size(); p += 4) ASSERT_EQ(cape.pixels[p], 255) << offer.id;
      // Alpha of the bottom right pixel: (31 * 64 + 63) * 4 + 3 = 8191, the last byte of a 64 x 32
      // RGBA image.
      EXPECT_EQ((*textures)[i].image.pixels[(31 * 64 + 63) * 4 + 3], 0) << offer.id;
      distinct.insert(cape.pixels);
    }
    // A GIF of 8 frames needs at least 4 different pictures, so repeated frames are fine but a
    // still cape fails.
    EXPECT_GE(distinct.size(), textures->size() / 2) << offer.id << " moves";
  }
  EXPECT_TRUE(std::filesystem::exists(env.resources_dir / "store/cape/LICENSE-capes.txt"));
}

}  // namespace
