/*
 * Tests the particle atlas in two ways: how load_atlas() caches a picture per resource folder, and
 * what the shipped picture contains. The content test walks two overlapping grids, one of 256
 * pixel mask cells and one of 128 pixel colour cells, and requires named cells to be drawn and
 * free ones to be empty. The last test runs the generator and compares its pixels with the shipped
 * file, so the drawing code and the picture have to change together.
 */
#include "dori/ui/wings3d/atlas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "dori/spawn.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "wings3d/wing_files.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using wings3d_test::png;

// The cache outlives a single test, so it is emptied on both sides: earlier tests cannot supply an
// atlas to this one, nor this one to later tests.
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
  // Pixels are stored as ARGB, with alpha in the top byte.
  EXPECT_EQ(atlas->pixels[0] >> 24, 0x80u);

  folders_.write_resource("aura/atlas.png", png(16, 16));
  // Compares the shared pointers, so it requires the very same atlas and not just an equal one.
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
  // The empty result is cached as well, so a picture that appears later is not picked up until the
  // cache is reset.
  EXPECT_EQ(w3::load_atlas(folders_.env), atlas);
  EXPECT_EQ(w3::load_atlas(folders_.env)->width, 0u);

  cosmetics_test::Folders broken;
  broken.write_resource("aura/atlas.png", "not a picture");
  EXPECT_EQ(w3::load_atlas(broken.env)->width, 0u);
}

// The largest alpha in the w x h pixels at (x, y).
std::uint32_t most_alpha(const w3::Atlas& atlas, std::uint64_t x, std::uint64_t y, std::uint64_t w, std::uint64_t h) {
  // The rectangle must lie within the picture, as the index is not checked. An empty rectangle
  // gives 0.
  std::uint32_t most = 0;
  for (std::uint64_t row = y; row < y + h; ++row) {
    for (std::uint64_t col = x; col < x + w; ++col) most = std::max(most, atlas.pixels[row * atlas.width + col] >> 24);
  }
  return most;
}

// The mask cells the wing particles, the glove and boot effects (38), the
// auras' sprites and quads and the kill effects' faces name, and the colour
// cells of the auras' sprites and box faces.
constexpr std::uint64_t kMaskCells[] = {0,  6,  7,  14, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                        35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
// Numbered along rows of sixteen 128 pixel cells: 196 is row 12, column 4, so its corner is at
// (512, 1536).
constexpr std::uint64_t kColourCells[] = {196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206,
                                          207, 212, 213, 214, 215, 216, 217, 218, 219, 220};

// Something strong drawn in the square of `side` at (x, y), nothing in its
// `edge` pixels along each side.
void expect_drawn_inside(const w3::Atlas& atlas, std::uint64_t x, std::uint64_t y, std::uint64_t side,
                         std::uint64_t edge, std::uint64_t cell) {
  // The side must exceed twice the edge, or the unsigned subtraction wraps. Alpha above 200 asks
  // for a nearly opaque pixel, not just a faint trace.
  EXPECT_GT(most_alpha(atlas, x + edge, y + edge, side - 2 * edge, side - 2 * edge), 200u) << cell;
  // The edges must be fully transparent, which leaves a gap between the drawings of neighbouring
  // cells.
  EXPECT_EQ(most_alpha(atlas, x, y, side, edge), 0u) << cell << ": its top edge";
  EXPECT_EQ(most_alpha(atlas, x, y + side - edge, side, edge), 0u) << cell << ": its bottom edge";
  EXPECT_EQ(most_alpha(atlas, x, y, edge, side), 0u) << cell << ": its left edge";
  EXPECT_EQ(most_alpha(atlas, x + side - edge, y, edge, side), 0u) << cell << ": its right edge";
}

bool listed(std::span<const std::uint64_t> cells, std::uint64_t cell) {
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

TEST_F(ParticleAtlas, TheShippedAtlasHoldsEveryNamedCell) {
  dori_core::Env env;
  env.resources_dir = DORI_UI_RESOURCES_DIR;
  const auto atlas = w3::load_atlas(env);
  ASSERT_EQ(atlas->width, 2048u);
  ASSERT_EQ(atlas->pixels.size(), 2048u * 2048u);
  for (std::uint64_t cell = 0; cell < 64; ++cell) {
    // Eight cells to a row: cell 14 is column 6 of row 1, so its corner is at (1536, 256).
    const std::uint64_t x = cell % 8 * 256;
    const std::uint64_t y = cell / 8 * 256;
    if (cell >= 50 && cell <= 55) continue;  // under the colour cells
    if (!listed(kMaskCells, cell)) {
      EXPECT_EQ(most_alpha(*atlas, x, y, 256, 256), 0u) << cell << " is free";
      continue;
    }
    expect_drawn_inside(*atlas, x, y, 256, 4, cell);
  }
  // Colour rows 12 and 13 lie on mask cells 48..55: beside the mask cells
  // 48 and 49 only the named colour cells, each 8 pixels in from its edges.
  for (std::uint64_t cell = 196; cell < 224; ++cell) {
    const std::uint64_t x = cell % 16 * 128;
    const std::uint64_t y = cell / 16 * 128;
    // Columns 0 to 3 cover mask cells 48 and 49, which the first loop has already checked.
    if (x < 512) continue;
    if (!listed(kColourCells, cell)) {
      EXPECT_EQ(most_alpha(*atlas, x, y, 128, 128), 0u) << cell << " is free";
      continue;
    }
    expect_drawn_inside(*atlas, x, y, 128, 8, cell);
  }
  EXPECT_EQ(most_alpha(*atlas, 0, 1792, 2048, 256), 0u) << "the last row is free";
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F to share one.
TEST(ParticleAtlasPicture, TheGeneratorDrawsTheShippedPicture) {
  const dori::testsupport::TempDir dir;
  const auto out = dir / "atlas.png";
  // Merging standard error into the output puts the tool's own complaint into the failure message.
  const auto run = dori::spawn::run({DORI_UI_ATLAS_TOOL, out.string()}, dori::spawn::Stderr::Merge);
  ASSERT_TRUE(run.ok() && run->code == 0) << (run.ok() ? run->bytes : run.error().text());
  // Compares decoded pixels, so a difference in PNG compression alone does not fail the test.
  const auto pixels_of = [](const std::filesystem::path& file) {
    const std::string bytes = dori::testsupport::read_file(file);
    auto decoded = dori_canvas::codec::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, dori_canvas::codec::kOwnPicture);
    EXPECT_TRUE(decoded.ok()) << file;
    return decoded ? std::move(decoded->argb) : std::vector<std::uint32_t>{};
  };
  const auto drawn = pixels_of(out);
  // A failed decode gives an empty vector, and two empty vectors would be equal; the size check
  // rules that out.
  EXPECT_EQ(drawn.size(), 2048u * 2048u);
  // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing the contents of two
  // vectors with about four million pixels each.
  EXPECT_TRUE(drawn == pixels_of(std::filesystem::path(DORI_UI_RESOURCES_DIR) / "aura" / "atlas.png"))
      << "draw it again with dori_atlas";
}

}  // namespace
