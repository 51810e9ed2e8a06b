// The world renderer: the view fields, the first-frame camera, the visible
// rows, the dungeon backdrop and what needs the arcade in use; then whole
// frames of seed 12345 against golden pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "canvas_support.hpp"
#include "world_game/cave_spot.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/atmosphere.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::render_cases {
namespace {

namespace ctx = dori_canvas::context;

struct Frame : ::testing::Test {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  WorldGame w{12345};
  Frame() { testing::register_arcade_fonts(); }
  std::vector<std::uint32_t> render(ctx::Context& c, double time = 1.25) {
    // Wipes what an earlier render left, so two calls on one canvas can be compared pixel by
    // pixel.
    ctx::Context::clear_rect(*c.canvas(), 0, 0, c.width(), c.height());
    w.render(shared, *c.canvas(), c.state, c.width(), c.height(), time);
    return c.read_pixels();
  }
};

TEST_F(Frame, TheTileSizeFollowsTheCanvasHeight) {
  // The larger tile starts just above a height of 1000: exactly 1000 still gives 32, while 1000.5
  // gives 48. The scale follows as 2 or 3, since the art is 16 pixels to a tile.
  for (const auto& [height, tile] : {std::pair{1000.0, 32.0}, std::pair{1000.5, 48.0}, std::pair{600.0, 32.0}}) {
    ctx::Context c(4, height);
    render(c);
    EXPECT_EQ(w.tile_px, tile) << height;
    EXPECT_EQ(w.scale, tile / 16) << height;
    EXPECT_EQ(w.view_w, 4);
    EXPECT_EQ(w.view_h, height);
  }
}

TEST_F(Frame, AnUnplacedCameraGoesToThePlayerAndIsClampedInADungeon) {
  ctx::Context c(640, 360);
  w.px = 40.5;
  w.py = 30;
  w.camera_placed = false;
  render(c);
  EXPECT_TRUE(w.camera_placed);
  // The camera does not sit on the player: 40.5 becomes 41.7, which is 1.2 to the side, and 30
  // becomes 28.4, which is 1.6 up.
  EXPECT_DOUBLE_EQ(w.cam_x, 41.7);
  EXPECT_DOUBLE_EQ(w.cam_y, 28.4);

  w.enter_dungeon(0);  // at the entrance, near the dungeon's left edge
  // Entering a dungeon marks the camera as unplaced, so the next render jumps to the player
  // instead of keeping the overworld position.
  ASSERT_FALSE(w.camera_placed);
  render(c);
  EXPECT_TRUE(w.camera_placed);
  EXPECT_DOUBLE_EQ(w.cam_x, 10) << "half the view: 640 / 32 / 2";
  // Half the view is 360 / 32 / 2 = 5.625 tiles, so the centre must stay that far from the top and
  // from the bottom at row 36.
  EXPECT_DOUBLE_EQ(w.cam_y, std::clamp(w.py - 1.6, 5.625, 36 - 5.625));
}

TEST(CameraClamp, ASmallDungeonIsCentredAndALargeOneKeepsItsEdges) {
  WorldGame w(12345);
  w.enter_dungeon(1);
  w.tile_px = 32;
  w.view_h = 20 * 32;
  const dungeon::Dungeon& d = w.dungeon(1);
  ASSERT_EQ(d.width, 146);
  struct Case {
    double view_tiles;
    double cam;
    double want;
  };
  // The dungeon is 146 wide. A view of 200 tiles is wider than that, so the camera goes to the
  // middle, 73. A view of 30 needs 15 on each side: 3 is raised to 15, 145 is lowered to 146 - 15
  // = 131, and 50 is left alone.
  for (const Case& c : {Case{200, 3, 73}, Case{30, 3, 15}, Case{30, 145, 131}, Case{30, 50, 50}}) {
    w.view_w = c.view_tiles * 32;
    w.cam_x = c.cam;
    clamp_camera(w);
    EXPECT_DOUBLE_EQ(w.cam_x, c.want) << c.view_tiles << " " << c.cam;
  }
  // A dungeon 20 wide in a view of 30 tiles is centred.
  w.ensure_dungeon(1).width = 20;
  // Half the view is 15, more than half the dungeon, so the two edge limits cross and centring has
  // to win: 20 / 2 = 10.
  w.view_w = 30 * 32;
  w.cam_x = 3;
  clamp_camera(w);
  EXPECT_DOUBLE_EQ(w.cam_x, 10);
  w.set_level(Level::world());
  w.cam_x = -500;
  clamp_camera(w);
  EXPECT_EQ(w.cam_x, -500) << "the overworld has no edges";
}

TEST_F(Frame, TheVisibleRowsStayInsideTheArea) {
  w.view_w = 1280;
  w.view_h = 720;
  w.tile_px = 32;
  // The cameras lie at the top edge, above it, on the last row and far below the area, so both
  // limits are put to use.
  for (const double cam_y : {0.0, -30.0, 127.0, 500.0}) {
    w.cam_y = cam_y;
    const draw::Range r = draw::visible_range(w, 128);
    EXPECT_GE(r.y0, 0) << cam_y;
    EXPECT_LE(r.y1, 127) << cam_y;
  }
  w.cam_x = 0.5;
  w.cam_y = 0;
  // The view is 40 by 22.5 tiles. Columns span -19.5 to 20.5, which are cells -20 to 20, and one
  // spare on each side gives -21 to 21. Rows end at 11.25, cell 11, and the spare makes it 12; the
  // top is cut to 0.
  const draw::Range r = draw::visible_range(w, 128);
  EXPECT_EQ(r.y0, 0);
  EXPECT_EQ(r.y1, 12);
  EXPECT_EQ(r.x0, -21);
  EXPECT_EQ(r.x1, 21);
  w.cam_y = 500;
  EXPECT_TRUE(draw::visible_range(w, 128).empty()) << "far below the world no row is visited";
}

TEST(DungeonBackdrop, NinePillarsOfTheirWidthsAndFourteenRisingMotes) {
  const std::vector<double> widths = {26, 40, 54, 36, 50, 64, 46, 60, 74};
  for (std::int32_t i = 0; i < 9; ++i) {
    const auto [x, pw] = draw::pillar(i, 1280, 0);
    EXPECT_EQ(pw, widths[static_cast<std::size_t>(i)]) << i;
    // At no scroll the pillars are 211 apart and wrap after 1480, the canvas width plus 200, then
    // shift left by 100. Pillar 8 lands at 1688 - 1480 - 100 = 108.
    EXPECT_EQ(x, std::fmod(211.0 * i, 1480) - 100) << i;
  }
  // A scroll of 400 moves pillar 0 by -100. A plain remainder would stay negative; wrapped it is
  // 1380, and the shift puts it at 1280, just past the right edge.
  EXPECT_EQ(draw::pillar(0, 1280, 400).first, 1480 - 100 - 100) << "a quarter of the scroll, wrapped non-negative";
  for (std::int32_t n = 8; n <= 21; ++n) {
    const auto [x0, y0] = draw::mote(n, 1280, 720, 0, 0);
    const auto [x1, y1] = draw::mote(n, 1280, 720, 0, 0.5);
    EXPECT_GE(x0, 0);
    EXPECT_LT(x0, 1280);
    // Rising means a smaller y. Mote 8 climbs 4 pixels in this half second.
    EXPECT_NEAR(y0 - y1, 0.5 * n, 1e-9) << "mote " << n << " rises n pixels a second";
  }
}

TEST_F(Frame, ADungeonFrameShowsTheThreeStopGradientAndThePillars) {
  ctx::Context c(640, 360);
  w.enter_dungeon(0);
  w.cam_x = 0.5;
  ctx::Context::clear_rect(*c.canvas(), 0, 0, 640, 360);
  // Draws the backdrop alone, not through render, so no tiles or player cover the sampled pixels.
  draw::draw_dungeon_backdrop(w, *c.canvas(), c.state, 640, 360, 0);
  const std::vector<std::uint32_t> px = c.read_pixels();
  const auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * 640 + x)]; };
  // Column 600 lies between pillars 2 and 3 at this scroll (pillar 3 starts at 633-100=533 ... ends 569).
  EXPECT_EQ(at(600, 0), 0xFF000000U) << "black at the top";
  const std::uint32_t bottom = at(600, 359);
  // Takes the red channel out of the ARGB value. It should be 26 + 32 * 0.35 = 37.2, with 2 either
  // way for rounding.
  EXPECT_NEAR(static_cast<int>((bottom >> 16) & 0xFF), 0x1A + (0x3A - 0x1A) * 0.35, 2);
  // Pillar 1: its left edge and width, the even/odd shades differ.
  const auto [x1, w1] = draw::pillar(1, 640, w.tile_px * w.cam_x);
  EXPECT_NE(at(static_cast<int>(x1) + 1, 200), at(static_cast<int>(x1) - 1, 200));
  // Both samples keep a pixel or more inside the pillar, because its edge columns may be blended
  // with the background.
  EXPECT_EQ(at(static_cast<int>(x1) + 1, 200), at(static_cast<int>(x1 + w1) - 2, 200));
}

TEST_F(Frame, WithTheArcadeNotInUseThePointerAndTheGatePromptDrawNothing) {
  ctx::Context c(640, 360);
  const auto [gx, gy] = gate_cell(w.overworld, 0);
  w.px = gx + 2.5;
  // The feet sit just above the lower edge of the gate's row, so the player counts as in that row,
  // 2.5 tiles right of the gate cell's left side.
  w.py = gy + 1 - 0.001;
  w.camera_placed = false;
  w.mouse_x = 330;
  w.mouse_y = 170;
  w.pose_blend = 1;  // facing the viewer: the head does not follow the pointer
  shared.active = false;
  const std::vector<std::uint32_t> idle = render(c);
  // Needed before the checks below: if an unchanged scene gave different pixels, a difference
  // would prove nothing.
  EXPECT_EQ(render(c), idle) << "the same frame twice";
  w.mouse_x = 300;
  EXPECT_EQ(render(c), idle) << "no cursor box";
  shared.active = true;
  const std::vector<std::uint32_t> used = render(c);
  EXPECT_NE(used, idle);
  w.mouse_x = 330;
  // The prompt is present in both frames and only the pointer has moved, so the change must come
  // from the box.
  EXPECT_NE(render(c), used) << "the box follows the pointer";
}

TEST_F(Frame, GoldenSpawn) {
  ctx::Context c(1280, 720);
  w.camera_placed = false;
  render(c);
  testing::expect_golden(c, "world_spawn");
}

TEST_F(Frame, GoldenCave) {
  ctx::Context c(1280, 720);
  const auto [x, y] = testing::cave_spot(w);
  // Stops before the player is placed if the search comes back with row 0.
  ASSERT_NE(y, 0);
  w.px = x + 0.5;
  w.py = y + 1 - 0.001;
  w.camera_placed = false;
  render(c);
  testing::expect_golden(c, "world_cave");
}

TEST_F(Frame, GoldenCrimsonCryptEntrance) {
  ctx::Context c(1280, 720);
  // No camera reset is needed here, unlike in the other golden tests, since entering the dungeon
  // does it.
  w.enter_dungeon(0);
  ASSERT_EQ(w.dungeon(0).theme, 0);
  render(c);
  testing::expect_golden(c, "world_crypt_entrance");
}

TEST_F(Frame, GoldenGatePortalWithItsPrompt) {
  ctx::Context c(1280, 720);
  const auto [gx, gy] = gate_cell(w.overworld, 0);
  w.px = gx + 2.5;
  w.py = gy + 1 - 0.001;
  w.camera_placed = false;
  shared.active = true;
  // Keeps the pointer left of the canvas while the arcade is in use, so the prompt is drawn
  // without a cursor box in the picture.
  w.mouse_x = -100;
  render(c);
  testing::expect_golden(c, "world_gate_prompt");
}

}  // namespace
}  // namespace dori_world::world_game::render_cases
