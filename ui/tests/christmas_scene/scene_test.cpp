// Building the holiday scene: its grid for a view size, the node and the
// animation the chart view takes, the village's windows, and that one size
// always gives one arrangement.

#include "dori/ui/christmas_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "christmas_scene/draw.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::christmas_scene {
namespace {

TEST(ChristmasScene, TheGridIsAThirdOfTheViewAndAtLeastFortyCells) {
  struct Case {
    double width, height;
    std::int32_t w, h;
  };
  // Sizes are divided by 3 and rounded up, then raised to 40 if smaller: 121 gives 41, 1280 gives
  // 427, and 119.5 gives 39.83 and so 40. A negative size ends at the minimum too.
  for (const Case& c : {Case{0, 0, 40, 40}, Case{120, 120, 40, 40}, Case{121, 60, 41, 40}, Case{301, 300, 101, 100},
                        Case{1280, 800, 427, 267}, Case{-50, 119.5, 40, 40}}) {
    const Scene scene = paint(c.width, c.height);
    EXPECT_EQ(scene.width, c.w) << c.width;
    EXPECT_EQ(scene.height, c.h) << c.height;
    const std::size_t cells = std::size_t(c.w) * std::size_t(c.h);
    EXPECT_EQ(scene.base.size(), cells);
    EXPECT_EQ(scene.overlay.size(), cells);
    EXPECT_EQ(scene.frame.size(), cells);
    EXPECT_EQ(scene.far_hills.size(), std::size_t(c.w));
    EXPECT_EQ(scene.near_hills.size(), std::size_t(c.w));
  }
}

TEST(ChristmasScene, BuildShowsTheFrameThreeTimesLargerUnsmoothedInAPaneThePointerPassesThrough) {
  ui::Ui ui;
  const BuiltScene built = build(ui, 0, 0);
  const node::Node* root = ui.node(built.root);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind.tag(), node::KindTag::Pane);
  EXPECT_EQ(root->type_name, "Pane");
  EXPECT_TRUE(root->classes.empty());
  EXPECT_TRUE(root->mouse_transparent);
  ASSERT_EQ(root->children.size(), 1u);
  const auto* view = ui.node(root->children[0])->kind.get<node::ImageViewData>();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->smooth);
  // Even a view of size 0 gets the 40-cell grid, and 40 cells at 3 pixels each make 120.
  EXPECT_EQ(view->fit_width, 120);
  EXPECT_EQ(view->fit_height, 120);
  ASSERT_TRUE(view->image);
  EXPECT_EQ(view->image->width(), 40);
  EXPECT_EQ(view->image->height(), 40);

  ASSERT_EQ(built.animations.size(), 1u);
  const anim::Animation* animation = ui.animation(built.animations[0]);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->cycle_count, -1);
  EXPECT_NE(animation->state, anim::State::Running) << "the caller starts it";
}

TEST(ChristmasScene, TheFigureStandsAtTheFlattenedBankOnAThirdScaleGroundLine) {
  ui::Ui ui;
  for (const auto& [width, height] : {std::pair{1280.0, 800.0}, std::pair{640.0, 400.0}, std::pair{0.0, 0.0}}) {
    const BuiltScene built = build(ui, width, height);
    // Works the bank's height out again from its curve. For 1280 x 800 the grid is 427 x 267, the
    // figure's column is trunc(313.8) = 313 and k is about 229.37, so the bank is at row 229 and
    // the anchor at 3 x 229 = 687.
    const double h = std::max(40.0, std::ceil(height / 3));
    const double x0 = std::trunc(0.735 * std::max(40.0, std::ceil(width / 3)));
    const double k = 0.865 * h + 2.2 * std::sin(0.03 * x0 + 0.5) + 2 * std::sin(0.011 * x0);
    // The two anchors differ in unit: x is a fraction of the width, y is in view pixels.
    EXPECT_EQ(built.anchor_x, 0.735);
    EXPECT_EQ(built.anchor_y, 3 * std::floor(k + 0.5)) << width;
    const Scene scene = paint(width, height);
    EXPECT_EQ(bank(scene, std::int32_t(x0)), std::floor(k + 0.5)) << "the bank is flat where the figure stands";
  }
}

TEST(ChristmasScene, OneSizeGivesOneArrangementAndOneFirstFrame) {
  const Scene a = paint(640, 400);
  const Scene b = paint(640, 400);
  EXPECT_EQ(a.frame, b.frame);
  EXPECT_EQ(a.overlay, b.overlay);
  ASSERT_EQ(a.stars.size(), b.stars.size());
  // The grid is 214 x 134 = 28676 cells, and whole-number division gives 110 stars and, in the
  // next check, 260 flakes.
  EXPECT_EQ(a.stars.size(), std::size_t(214 * 134 / 260));
  EXPECT_EQ(a.flakes.size(), std::size_t(214 * 134 / 110));
  EXPECT_EQ(a.chimneys.size(), 3u) << "one a house";
  // 643 is the next whole width that changes the grid, to 215 columns; 641 and 642 still give 214.
  EXPECT_NE(a.frame, paint(643, 400).frame);

  ui::Ui ui;
  const auto shown = [&ui](const BuiltScene& built) {
    const node::NodeId view = ui.node(built.root)->children[0];
    return ui.node(view)->kind.get<node::ImageViewData>()->image->to_argb();
  };
  EXPECT_EQ(shown(build(ui, 640, 400)), shown(build(ui, 640, 400)));
}

// A house on an empty grid, its centre at column 60 and the ground at row 70.
std::vector<LitWindow> windows_of_house(std::int32_t width) {
  Scene scene;
  scene.width = 120;
  scene.height = 80;
  scene.overlay.assign(120 * 80, 0);
  // The fixed seed makes the house's random draws repeat. The columns expected of it hold for this
  // seed only, and may shift if house draws more often or in another order.
  SplitMix64 random(1224);
  house(scene, 60, 70, width, 15, 0xFF4A3528, 0xFF2E4A3E, random);
  EXPECT_EQ(scene.chimneys.size(), 1u);
  return scene.windows;
}

TEST(ChristmasScene, AHouseGetsTwoToFourWindowsAndTheSecondCandidateCanFallBack) {
  struct Case {
    std::int32_t width;
    std::vector<std::int32_t> columns;
  };
  // The outer windows stand 3 cells inside the walls. A house 22 wide spans columns 49 to 71, so
  // its first window is at 49 + 3 = 52 and its last, 6 wide, at 71 - 3 - 6 = 62. Wider houses get
  // one or two more in between.
  for (const Case& c : {Case{22, {52, 62}}, Case{26, {50, 64}}, Case{34, {46, 66, 68}}, Case{40, {43, 66, 71}},
                        Case{42, {42, 49, 66, 72}}}) {
    const std::vector<LitWindow> windows = windows_of_house(c.width);
    std::vector<std::int32_t> columns;
    for (const LitWindow& w : windows) {
      columns.push_back(w.x);
      // 15 / 4 is a whole-number division, so the windows start at row 70 - 15 + 3 = 58.
      EXPECT_EQ(w.y, 70 - 15 + 15 / 4);
      EXPECT_EQ(w.width, 6);
      EXPECT_EQ(w.height, 5);
    }
    EXPECT_EQ(columns, c.columns) << "house " << c.width << " wide";
  }
}

TEST(ChristmasScene, ThePowerOfTwoBoundKeepsTheLowBitsOfOneDraw) {
  for (const std::int32_t bound : {1, 2, 4, 8, 1 << 30}) {
    SplitMix64 bounded(1224);
    SplitMix64 raw(1224);
    // Both generators start from one seed and have to stay in step for 64 rounds, so a bounded
    // call that drew twice would soon differ. For bound 8 the mask is 7, the lowest three bits.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(bounded.next_int(bound), raw.next_int() & (bound - 1)) << bound;
  }
  // Other bounds take the upper 31 bits, here without a second draw.
  SplitMix64 bounded(1224);
  SplitMix64 raw(1224);
  for (int i = 0; i < 64; ++i) {
    // The shift is done unsigned, so a negative draw becomes a value from 0 to 2^31 - 1 and the
    // remainder cannot be negative.
    const auto u = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw.next_int()) >> 1);
    ASSERT_EQ(bounded.next_int(3), u % 3);
  }
}

}  // namespace
}  // namespace dori_ui::christmas_scene
