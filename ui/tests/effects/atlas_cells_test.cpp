// Atlas cells: the mask map's reduction and its tiles, colour cells' cut,
// halving and tint, and the caches that keep them.

#include "dori/ui/aura_fx/atlas_cells.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>

#include "effects/effect_fixture.hpp"

namespace dori_ui::aura_fx {
namespace {

using effects_test::AtlasFolder;
using effects_test::fill_block;
using effects_test::on_fresh_thread;

bool every_pixel(const Picture& p, std::uint32_t argb) {
  return std::all_of(p->pixels().begin(), p->pixels().end(), [&](std::uint32_t px) { return px == argb; });
}

// 512 pixels wide, so the mask map is the alpha itself: mask cell 0 at
// alpha 200, cell 7 at 100, cell 8 at 50, the other cells clear.
const AtlasFolder& mask_fixture() {
  static const AtlasFolder folder(512, 512, [](std::vector<std::uint32_t>& px) {
    fill_block(px, 512, 0, 0, 64, 64, 0xC8FFFFFF);
    fill_block(px, 512, 448, 0, 64, 64, 0x64FFFFFF);
    fill_block(px, 512, 0, 64, 64, 64, 0x32FFFFFF);
  });
  return folder;
}

TEST(AtlasMaskCells, TilesOfTheMaskMapInTheColour) {
  on_fresh_thread([] {
    const dori_core::Env& atlas = mask_fixture().env;
    const struct {
      std::int32_t cell;
      std::uint32_t argb;
    } cases[] = {{0, 0xC8182838}, {7, 0x64182838}, {8, 0x32182838},
                 {1, 0x00182838}, {6, 0x00182838}, {63, 0x00182838}};
    for (const auto& c : cases) {
      const Picture p = atlas_cell(atlas, c.cell, 0x102030);
      ASSERT_EQ(p->width(), 64u);
      ASSERT_EQ(p->height(), 64u);
      EXPECT_TRUE(every_pixel(p, c.argb)) << c.cell << ": " << std::hex << p->get(0, 0);
    }
    for (const std::int32_t outside : {64, 255, -1})
      EXPECT_TRUE(every_pixel(atlas_cell(atlas, outside, 0x102030), 0)) << outside;
    const std::size_t cells = sprite_cache().cells.size();
    EXPECT_EQ(atlas_cell(atlas, 0, 0x1F2F3F), atlas_cell(atlas, 0, 0x102030)) << "one entry for both";
    EXPECT_EQ(sprite_cache().cells.size(), cells);
    EXPECT_TRUE(every_pixel(atlas_cell(atlas, 0, 0xFFFFFF), 0xC8F8F8F8));
  });
}

// Opaque squares 8..119 in both directions of colour cells 0 and 16, the
// first 2 x 2 block of cell 0 mixed of two alphas.
const AtlasFolder& colour_fixture() {
  static const AtlasFolder folder(128, 256, [](std::vector<std::uint32_t>& px) {
    fill_block(px, 128, 8, 8, 112, 112, 0xFF8040C0);
    fill_block(px, 128, 8, 136, 112, 112, 0xFF20E060);
    px[8 * 128 + 8] = 0xFFFF0000;
    px[8 * 128 + 9] = 0x550000FF;
    px[9 * 128 + 8] = 0;
    px[9 * 128 + 9] = 0;
  });
  return folder;
}

TEST(AtlasColourCells, TheInteriorHalvedAndTinted) {
  on_fresh_thread([] {
    const dori_core::Env& atlas = colour_fixture().env;
    const Picture first = atlas_cell(atlas, 256, 0xFFFFFF);
    ASSERT_EQ(first->width(), 56u);
    ASSERT_EQ(first->height(), 56u);
    // Alphas 255 + 85: red 255 x 255 / 340 = 191 and blue 255 x 85 / 340 =
    // 63, each times 0xF8 / 255; alpha 340 / 4.
    EXPECT_EQ(first->get(0, 0), 0x55B9003Du);
    // The rest reads 8..119 exactly: every block whole and opaque.
    for (std::uint32_t i = 0; i < 56; ++i) {
      for (std::uint32_t j = 0; j < 56; ++j) {
        if (i + j == 0) continue;
        ASSERT_EQ(first->get(j, i), 0xFF7C3EBAu) << j << ", " << i;  // 0x8040C0 x 0xF8 / 255
      }
    }
    // The tint: each high nibble with 8.
    EXPECT_EQ(atlas_cell(atlas, 256, 0x102030)->get(5, 5), 0xFF0C0A2Au) << "0x80 x 0x18 / 255 and so on";
    // Cell 272 is the square below, from y = 136.
    EXPECT_TRUE(every_pixel(atlas_cell(atlas, 272, 0xFFFFFF), 0xFF1FD95D));
    EXPECT_TRUE(every_pixel(atlas_cell(atlas, 65535, 0xFFFFFF), 0)) << "past the picture's end";
  });
}

TEST(AtlasColourCells, EachAtlasKeepsItsOwnCells) {
  on_fresh_thread([] {
    // Cell 256 of the colour atlas and of the mask atlas, in one colour:
    // the second lookup must not answer with the first atlas's cell.
    const Picture coloured = atlas_cell(colour_fixture().env, 256, 0xFFFFFF);
    const Picture masked = atlas_cell(mask_fixture().env, 256, 0xFFFFFF);
    EXPECT_EQ(coloured->get(5, 5), 0xFF7C3EBAu);
    EXPECT_NE(masked->get(5, 5), coloured->get(5, 5));
    EXPECT_EQ(atlas_cell(colour_fixture().env, 256, 0xFFFFFF)->get(5, 5), 0xFF7C3EBAu) << "and back";
  });
}

TEST(AtlasMaskMaps, AlphaReducedByBoxesRowsFirst) {
  // 2048 x 4096: boxes of 4 columns from 4j - 2 and 8 rows from 8c - 4.
  const std::uint64_t width = 2048;
  std::vector<std::uint32_t> tall(width * 4096, 0);
  tall[11 * width + 5] = 0xFF000000;  // column box 1, row box 1
  tall[12 * width + 6] = 0xFF000000;  // column box 2, row box 2
  const MaskMap map = reduce_alpha(width, tall);
  ASSERT_EQ(map.size(), 512u * 512u);
  EXPECT_EQ(map[1 * 512 + 1], 7) << "255 / 4 = 63, then 63 / 8";
  EXPECT_EQ(map[2 * 512 + 2], 7);
  EXPECT_EQ(std::count(map.begin(), map.end(), 0), 512 * 512 - 2);

  // The edges repeat the edge pixels.
  std::vector<std::uint32_t> corner(width * 2048, 0);
  corner[0] = 0xFF000000;
  const MaskMap clamped = reduce_alpha(width, corner);
  EXPECT_EQ(clamped[0], 255 * 3 / 4 * 3 / 4) << "columns -2, -1, 0 and rows -2, -1, 0 are pixel 0";

  const MaskMap no_width = reduce_alpha(0, {});
  EXPECT_EQ(std::count(no_width.begin(), no_width.end(), 0), 512 * 512) << "no width";
  const std::vector<std::uint32_t> short_row(100, 0xFF000000);
  const MaskMap none = reduce_alpha(101, short_row);
  EXPECT_EQ(std::count(none.begin(), none.end(), 0), 512 * 512) << "not one whole row";
}

TEST(AtlasMaskMaps, AnAtlasThatCannotBeReadGivesClearCells) {
  on_fresh_thread([] {
    const cosmetics_test::Folders no_atlas;
    EXPECT_TRUE(every_pixel(atlas_cell(no_atlas.env, 0, 0xFFFFFF), 0x00F8F8F8));
    EXPECT_TRUE(every_pixel(atlas_cell(no_atlas.env, 300, 0xFFFFFF), 0));
  });
}

TEST(AtlasMaskMaps, ThreadsAskingAtOnceShareOneReduction) {
  const AtlasFolder folder(512, 512,
                           [](std::vector<std::uint32_t>& px) { fill_block(px, 512, 0, 0, 64, 64, 0xFFFFFFFF); });
  const std::size_t before = mask_maps_made();
  std::latch start(2);
  Picture cells[2];
  std::thread threads[2];
  for (int i = 0; i < 2; ++i) {
    threads[i] = std::thread([&, i] {
      start.arrive_and_wait();
      cells[i] = atlas_cell(folder.env, 0, 0xFFFFFF);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mask_maps_made(), before + 1);
  EXPECT_NE(cells[0], cells[1]) << "each thread cuts its own tile";
  EXPECT_TRUE(every_pixel(cells[0], 0xFFF8F8F8));
  EXPECT_TRUE(every_pixel(cells[1], 0xFFF8F8F8));
  EXPECT_EQ(mask_map(folder.env), mask_map(folder.env));
  EXPECT_EQ(mask_maps_made(), before + 1);
}

}  // namespace
}  // namespace dori_ui::aura_fx
