#include "dori/ui/wings3d/atlas.hpp"

#include <gtest/gtest.h>

#include "dori/spawn.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "wings3d/wing_files.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using wings3d_test::png;

class ParticleAtlas : public ::testing::Test {
 protected:
  ParticleAtlas() { w3::reset_atlas_cache(); }
  ~ParticleAtlas() override { w3::reset_atlas_cache(); }
  cosmetics_test::Folders folders_;
};

TEST_F(ParticleAtlas, AFolderIsReadOnce) {
  folders_.write_resource("aura/atlas.png", png(8, 4, 0x80FFFFFF));
  const auto atlas = w3::load_atlas(folders_.env);
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->width, 8u);
  ASSERT_EQ(atlas->pixels.size(), 32u);
  EXPECT_EQ(atlas->pixels[0] >> 24, 0x80u);

  folders_.write_resource("aura/atlas.png", png(16, 16));
  EXPECT_EQ(w3::load_atlas(folders_.env), atlas) << "not read again";

  cosmetics_test::Folders other;
  other.write_resource("aura/atlas.png", png(2, 2));
  EXPECT_EQ(w3::load_atlas(other.env)->width, 2u) << "another folder has its own";
}

TEST_F(ParticleAtlas, AMissingPictureStaysEmpty) {
  const auto atlas = w3::load_atlas(folders_.env);
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->width, 0u);
  EXPECT_TRUE(atlas->pixels.empty());
  folders_.write_resource("aura/atlas.png", png(8, 8));
  EXPECT_EQ(w3::load_atlas(folders_.env), atlas);
  EXPECT_EQ(w3::load_atlas(folders_.env)->width, 0u);

  cosmetics_test::Folders broken;
  broken.write_resource("aura/atlas.png", "not a picture");
  EXPECT_EQ(w3::load_atlas(broken.env)->width, 0u);
}

// The largest alpha in the w x h pixels at (x, y).
std::uint32_t most_alpha(const w3::Atlas& atlas, std::uint64_t x, std::uint64_t y, std::uint64_t w, std::uint64_t h) {
  std::uint32_t most = 0;
  for (std::uint64_t row = y; row < y + h; ++row) {
    for (std::uint64_t col = x; col < x + w; ++col) most = std::max(most, atlas.pixels[row * atlas.width + col] >> 24);
  }
  return most;
}

TEST_F(ParticleAtlas, TheShippedAtlasHoldsEveryNamedCell) {
  dori_core::Env env;
  env.resources_dir = DORI_UI_RESOURCES_DIR;
  const auto atlas = w3::load_atlas(env);
  ASSERT_EQ(atlas->width, 2048u);
  ASSERT_EQ(atlas->pixels.size(), 2048u * 2048u);
  // The wing particles' cells, then those of the glove and boot effects.
  for (const std::uint64_t cell : {0, 24, 27, 28, 38}) {
    const std::uint64_t x = cell % 8 * 256;
    const std::uint64_t y = cell / 8 * 256;
    EXPECT_GT(most_alpha(*atlas, x + 4, y + 4, 248, 248), 200u) << cell;
    EXPECT_EQ(most_alpha(*atlas, x, y, 256, 4), 0u) << cell << ": its top margin";
    EXPECT_EQ(most_alpha(*atlas, x, y + 252, 256, 4), 0u) << cell << ": its bottom margin";
    EXPECT_EQ(most_alpha(*atlas, x, y, 4, 256), 0u) << cell << ": its left margin";
    EXPECT_EQ(most_alpha(*atlas, x + 252, y, 4, 256), 0u) << cell << ": its right margin";
  }
}

TEST(ParticleAtlasPicture, TheGeneratorDrawsTheShippedPicture) {
  const dori::testsupport::TempDir dir;
  const auto out = dir / "atlas.png";
  const auto run = dori::spawn::run({DORI_UI_ATLAS_TOOL, out.string()}, dori::spawn::Stderr::Merge);
  ASSERT_TRUE(run.ok() && run->code == 0) << (run.ok() ? run->bytes : run.error().text());
  const auto pixels_of = [](const std::filesystem::path& file) {
    const std::string bytes = dori::testsupport::read_file(file);
    auto decoded = dori_canvas::codec::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, dori_canvas::codec::kOwnPicture);
    EXPECT_TRUE(decoded.ok()) << file;
    return decoded ? std::move(decoded->argb) : std::vector<std::uint32_t>{};
  };
  const auto drawn = pixels_of(out);
  EXPECT_EQ(drawn.size(), 2048u * 2048u);
  EXPECT_TRUE(drawn == pixels_of(std::filesystem::path(DORI_UI_RESOURCES_DIR) / "aura" / "atlas.png"))
      << "draw it again with dori_atlas";
}

}  // namespace
