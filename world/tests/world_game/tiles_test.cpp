// The world's tile pass at one canvas pixel per picture pixel: walls behind
// open cells, liquids by level, the plate under a crate, the decoration,
// wall and crown pictures, the crack stages and the cursor's reach.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/sample_pins.hpp"
#include "canvas_support.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/world_game/caches.hpp"
#include "dori/world/world_game/draw.hpp"
#include "picture_goldens.hpp"

namespace dori_world::world_game::tile_cases {
namespace {

namespace ctx = dori_canvas::context;

// Block ids, also used as icon numbers when the tests fetch a picture to compare with.
constexpr std::uint32_t kStone = 3;
constexpr std::uint32_t kTorch = 11;
constexpr std::uint32_t kCrate = 46;
constexpr std::uint32_t kPlate = 47;
constexpr std::uint32_t kWater = 52;

// Cells (0, 0) to (9, 9) of an area drawn at 16 px a tile on a 160 x 160
// canvas: cell (i, j) covers pixels 16i .. 16i + 15, 16j .. 16j + 15.
struct Tiles : ::testing::Test {
  WorldGame w{12345};
  ctx::Context c{160, 160};
  Tiles() {
    w.scale = 1;
    w.tile_px = 16;
    w.view_w = 160;
    w.view_h = 160;
    // The canvas holds 160 / 16 = 10 tiles each way, so a camera at 5 puts the corner of cell (0,
    // 0) at pixel (0, 0).
    w.cam_x = 5;
    w.cam_y = 5;
  }
  // Dungeon 0 with every cell of columns 0..9, rows 0..9 made air.
  dungeon::Dungeon& open_dungeon() {
    w.enter_dungeon(0);
    dungeon::Dungeon& d = w.ensure_dungeon(0);
    for (std::int32_t x = 0; x < 10; ++x) {
      // Written straight into the array at x + width * y, without going through set_block.
      for (std::int32_t y = 0; y < 10; ++y) d.tiles[static_cast<std::size_t>(x + d.width * y)] = 0;
    }
    // Set again after entering the dungeon, because the pixel lookups below depend on cell (0, 0)
    // being in the corner.
    w.cam_x = 5;
    w.cam_y = 5;
    return d;
  }
  static void put(dungeon::Dungeon& d, std::int32_t x, std::int32_t y, std::uint32_t id) {
    d.tiles[static_cast<std::size_t>(x + d.width * y)] = static_cast<std::uint8_t>(id);
  }
  std::vector<std::uint32_t> draw() {
    // Emptied first, so see-through pixels don't build up when a test draws twice.
    ctx::Context::clear_rect(*c.canvas(), 0, 0, 160, 160);
    // Without smoothing each picture pixel lands on one canvas pixel unchanged, so colours can be
    // compared exactly.
    c.state.image_smoothing = false;
    draw::draw_tiles(w, *c.canvas(), c.state, {0, 9, 0, 9}, 0);
    return c.read_pixels();
  }
  // Pixel (i, j) inside cell (cx, cy). For cell (3, 3) and pixel (0, 0) that is row 48, column 48:
  // index 48 * 160 + 48 = 7728.
  static std::uint32_t at(const std::vector<std::uint32_t>& px, std::int32_t cx, std::int32_t cy, int i, int j) {
    return px[static_cast<std::size_t>((16 * cy + j) * 160 + 16 * cx + i)];
  }
};

TEST_F(Tiles, ATorchOnAWallShowsTheWallThroughItsEmptyPixels) {
  dungeon::Dungeon& d = open_dungeon();
  put(d, 3, 3, kTorch);
  const std::vector<std::uint32_t> px = draw();
  const items::Pixels wall = draw::wall_pixels(d.wall_tile());
  const items::Pixels torch = items::paint_icon(static_cast<std::int32_t>(kTorch), 0);
  int seen_wall = 0;
  int seen_torch = 0;
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t t = torch[static_cast<std::size_t>(i + 16 * j)];
      // Opaque pixels must be the torch's and empty ones the wall's. Partly see-through pixels mix
      // the two and are left out.
      if ((t >> 24) == 0xFF) {
        EXPECT_EQ(at(px, 3, 3, i, j), t) << i << "," << j;
        ++seen_torch;
      } else if ((t >> 24) == 0) {
        EXPECT_EQ(at(px, 3, 3, i, j), wall[static_cast<std::size_t>(i + 16 * j)]) << i << "," << j;
        ++seen_wall;
      }
    }
  }
  // Makes sure both kinds of pixel occurred, as the loop proves nothing about a kind it never met.
  EXPECT_GT(seen_torch, 0);
  EXPECT_GT(seen_wall, 0);
}

TEST(WallPictures, OpaqueDarkenedIconsWithTheBricksLessDark) {
  for (const std::uint32_t id : {kStone, 16U}) {
    const items::Pixels icon = items::paint_icon(static_cast<std::int32_t>(id), 0);
    const items::Pixels wall = draw::wall_pixels(id);
    // Id 16 is the brick, which keeps half its brightness: a channel of 200 becomes about 100
    // there and about 84 on stone.
    const double f = id == 16 ? 0.5 : 0.42;
    for (std::size_t i = 0; i < wall.size(); ++i) {
      EXPECT_EQ(wall[i] >> 24, 0xFFU);
      // A wall has no holes. Empty icon pixels take a fixed dark colour, and the alpha that
      // scaling lowered is set back to full.
      const std::uint32_t want = (icon[i] >> 24) == 0 ? 0xFF0E0B0C : (items::scaled(icon[i], f) | 0xFF000000U);
      ASSERT_EQ(wall[i], want) << id << " " << i;
    }
  }
}

// Which rows of cell (cx, cy) differ from the bare wall.
std::vector<int> covered_rows(const std::vector<std::uint32_t>& px, const std::vector<std::uint32_t>& bare,
                              std::int32_t cx, std::int32_t cy) {
  std::vector<int> rows;
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) {
      const auto k = static_cast<std::size_t>((16 * cy + j) * 160 + 16 * cx + i);
      if (px[k] != bare[k]) {
        rows.push_back(j);
        // One differing pixel is enough, so each row is listed once at most.
        break;
      }
    }
  }
  return rows;
}

TEST_F(Tiles, WaterShowsItsLevelFromTheBottomAndFullUnderWater) {
  dungeon::Dungeon& d = open_dungeon();
  // Drawn before any water is placed, as the picture the wet one is compared with.
  const std::vector<std::uint32_t> bare = draw();
  put(d, 2, 4, kWater);  // level 0.25
  put(d, 4, 4, kWater);  // level 0.01
  put(d, 6, 3, kWater);  // full over a quarter cell: the one below shows full
  put(d, 6, 4, kWater);
  FluidState& f = w.liquids.try_emplace(w.level.key()).first->second;
  // The column goes in the upper 32 bits and the row in the lower, so (2, 4) and (4, 2) get
  // different keys.
  const auto key = [](std::int32_t x, std::int32_t y) { return static_cast<CellKey>(x) << 32 | static_cast<CellKey>(y); };
  f.levels[key(2, 4)] = 0.25F;
  f.levels[key(4, 4)] = 0.01F;
  f.levels[key(6, 4)] = 0.25F;
  const std::vector<std::uint32_t> px = draw();
  // 0.25 * 16 = 4 rows, counted from the bottom: 12 to 15. A level of 0.01 would be 0.16 of a row
  // and is raised to 2.
  EXPECT_EQ(covered_rows(px, bare, 2, 4), (std::vector<int>{12, 13, 14, 15}));
  EXPECT_EQ(covered_rows(px, bare, 4, 4), (std::vector<int>{14, 15})) << "never thinner than 2 pixels";
  // This cell also has level 0.25, but the water above it makes it fill all 16 rows, so a column
  // of water shows no gap.
  EXPECT_EQ(covered_rows(px, bare, 6, 4).size(), 16U);
  // Drawn at 0.78 over the wall: neither the wall nor the plain icon.
  const items::Icon water = items::icon(static_cast<std::int32_t>(kWater));
  EXPECT_NE(at(px, 6, 4, 5, 5), water->get(5, 5));
}

TEST_F(Tiles, APlateUnderACrateGetsADarkStripInsetOnBothSides) {
  dungeon::Dungeon& d = open_dungeon();
  put(d, 2, 6, kPlate);
  put(d, 2, 5, kCrate);
  // The same plate under stone serves as the reference, so any difference between the two cells is
  // due to the crate.
  put(d, 6, 6, kPlate);
  put(d, 6, 5, kStone);
  const std::vector<std::uint32_t> px = draw();
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) {
      // The strip covers the top two rows and columns 2 to 13. All pixels outside it must match
      // the reference.
      const bool strip = j < 2 && i >= 2 && i < 14;
      if (strip) {
        EXPECT_NE(at(px, 2, 6, i, j), at(px, 6, 6, i, j)) << i << "," << j;
      } else {
        EXPECT_EQ(at(px, 2, 6, i, j), at(px, 6, 6, i, j)) << i << "," << j;
      }
    }
  }
}

TEST(Decorations, TheFlowerMatchesItsRowsAndEveryKindItsPin) {
  const items::Pixels flower = draw::paint_decoration(1);
  // Pixels are indexed x + 16 * y, so this one is column 6, row 6.
  EXPECT_EQ(flower[6 + 16 * 6], 0xFFFF6B70U);
  EXPECT_EQ(flower[7 + 16 * 6], 0xFFD7262DU);
  EXPECT_EQ(flower[7 + 16 * 7], 0xFFFFD27AU);
  EXPECT_EQ(flower[7 + 16 * 15], 0xFF4E5D33U);
  EXPECT_EQ(flower[5 + 16 * 11], 0xFF5E6E3AU);
  EXPECT_EQ(flower[5 + 16 * 6], items::kOutline) << "outlined";
  EXPECT_EQ(flower[0], 0U);
  // The cobweb's strands are half see-through but still outlined.
  const items::Pixels web = draw::paint_decoration(13);
  EXPECT_EQ(web[0], 0x88E8E0E8U);
  EXPECT_EQ(web[4 + 16 * 0], items::kOutline);

  std::map<std::string, std::string> got;
  std::vector<testing::SheetPicture> sheet;
  for (std::int32_t k = 0; k < 14; ++k) {
    const items::Pixels p = draw::paint_decoration(k);
    // The picture must not vary between calls, or a pinned hash could never hold.
    EXPECT_EQ(p, draw::paint_decoration(k)) << "kind " << k << " is the same every time";
    got["decoration:" + std::to_string(k)] = testing::pixels_sha256(p);
    sheet.push_back({16, 16, {p.begin(), p.end()}});
  }
  // Nine crowns: a tens digit from 0 to 2, each with a ones digit from 0 to 2.
  for (const std::int32_t v : {0, 1, 2, 10, 11, 12, 20, 21, 22}) {
    const std::vector<std::uint32_t> crown = draw::paint_canopy(v);
    got["canopy:" + std::to_string(v)] = testing::pixels_sha256(crown);
  }
  // 14 decorations and 9 crowns, 23 hashes in all, are compared with the pins file. A changed
  // pixel in any of them fails here.
  testing::expect_pins(got, "world_picture_pins.txt");
  testing::expect_sheet(sheet, 7, "world_decorations");
}

TEST(Cracks, StagesByProgressAndEachStageAddsToTheLast) {
  // The stage steps up at 0.25 and 0.5, with the bound itself in the higher stage, and stays at 3
  // from full progress on, however far past it goes.
  for (const auto& [p, stage] : {std::pair{0.24, 0}, std::pair{0.25, 1}, std::pair{0.5, 2}, std::pair{0.99, 3},
                                 std::pair{1.0, 3}, std::pair{7.0, 3}}) {
    EXPECT_EQ(draw::crack_stage(p), stage) << p;
  }
  std::size_t before = 0;
  for (std::int32_t s = 0; s < 4; ++s) {
    const draw::Picture pic = draw::crack_picture(s);
    std::size_t marked = 0;
    for (const std::uint32_t px : pic->pixels()) {
      if (px != 0) {
        EXPECT_EQ(px, 0xD0100808U);
        ++marked;
      }
    }
    if (s > 0) {
      const draw::Picture last = draw::crack_picture(s - 1);
      // Each pixel marked in the last stage must still be marked, so cracks grow and never jump
      // about while a block is being broken.
      for (std::size_t i = 0; i < 256; ++i) {
        if (last->pixels()[i] != 0) {
          EXPECT_NE(pic->pixels()[i], 0U) << s << " " << i;
        }
      }
    }
    // Since before starts at 0, even the first stage must show some marks.
    EXPECT_GT(marked, before) << s;
    before = marked;
  }
  // Compares the handles, not the pixels: the same picture object must come back.
  EXPECT_EQ(draw::crack_picture(2), draw::crack_picture(2)) << "painted once";
}

TEST(Cursor, ShownUpTo4Point59TilesFromTheChest) {
  WorldGame w(12345);
  w.tile_px = 32;
  w.view_w = 640;
  w.view_h = 360;
  w.cam_x = 10;
  w.cam_y = 20;
  w.px = 10.5;
  w.py = 22;
  // Each distance is turned back into a pointer position, undoing the view's mapping. For 4.59 the
  // pointer is at x = (10.5 + 4.59 - 10) * 32 + 320 = 482.88 and y = 0.8 * 32 + 180 = 205.6.
  for (const auto& [d, shown] : {std::pair{4.59, true}, std::pair{4.6, false}, std::pair{0.0, true}}) {
    // The pointer straight to the right of (px, py - 1.2).
    w.mouse_x = (w.px + d - w.cam_x) * w.tile_px + w.view_w / 2;
    w.mouse_y = (w.py - 1.2 - w.cam_y) * w.tile_px + w.view_h / 2;
    EXPECT_EQ(draw::cursor_in_reach(w), shown) << d;
  }
}

TEST(PictureCaches, StopEmptiesThemAndTheyRefillOnDemand) {
  // The caches are shared by the whole process, so pictures painted by earlier tests must go
  // before bytes are counted.
  draw::clear_caches();
  EXPECT_EQ(draw::cached_bytes(), 0U);
  const draw::Picture a = draw::canopy_picture(0);
  draw::decoration_picture(3);
  draw::wall_picture(16);
  // One crown of 88 by 76 pixels and two 16 by 16 pictures at 4 bytes a pixel: 26752 + 2048 =
  // 28800.
  EXPECT_EQ(draw::cached_bytes(), 88U * 76 * 4 + 2 * 16 * 16 * 4);
  // Crowns repeat every three columns here, so 0, 3 and 6 all lead to the picture already cached.
  EXPECT_EQ(draw::canopy_picture(draw::canopy_variant(3, 0)), a) << "columns 0 and 3 share a crown";
  EXPECT_EQ(draw::canopy_picture(draw::canopy_variant(6, 0)), a);
  draw::clear_caches();
  EXPECT_EQ(draw::cached_bytes(), 0U);
  EXPECT_NE(draw::canopy_picture(0), a) << "painted again";
}

}  // namespace
}  // namespace dori_world::world_game::tile_cases
