/*
 * Paints small scenes and reads their pixels back, from a window's PNG file and from the in-memory
 * picture of one node, then checks what a change of window size or scale sets off. Pixels are
 * compared as 0xAARRGGBB, so 0 means nothing was drawn there. Fractional sizes round up to whole
 * pixels.
 */
#include <gtest/gtest.h>

#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Scene;

TEST(SnapshotPng, WritesTheWindowRoundedUpWithTransparencyAround) {
  Scene s(800.4, 600);
  // The snapshot lays the window out: a Pane sizes its child to its preferred size.
  s.ui.set_pref_size(s.place("-fx-background-color: red;", 10, 10, 20, 20), 20, 20);
  const dori::testsupport::TempDir dir;
  const std::string file = (dir / "shot.png").string();
  ASSERT_TRUE(s.ui.snapshot_png(s.window, file).ok());
  const std::string text = dori::testsupport::read_file(file);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  const auto pixels = dori_canvas::codec::decode(bytes, dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 801u);
  EXPECT_EQ(pixels->height, 600u);
  // Rows lie one after another, so the index is y * width + x with the rounded width 801. Point
  // (15, 15) is inside the red box, which spans 10 to 30; (400, 300) is outside it.
  EXPECT_EQ(pixels->argb[15 * 801 + 15], 0xFFFF0000u);
  EXPECT_EQ(pixels->argb[300 * 801 + 400], 0u);
  EXPECT_FALSE(s.ui.windows()[s.window].needs_repaint);

  const dori::Status beyond = s.ui.snapshot_png(5, file);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().message, "no surface");
  // The parent directory does not exist, and the failure comes back as a status.
  EXPECT_FALSE(s.ui.snapshot_png(s.window, (dir / "missing" / "shot.png").string()).ok());
}

TEST(Snapshot, IsTheNodeInItsOwnCoordinatesAtLeastOnePixel) {
  Scene s(100, 100);
  const NodeId box = s.place("-fx-background-color: blue;", 30, 40, 10.2, 5);
  s.restyle(s.root);
  const auto picture = s.ui.snapshot(box);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 11);
  EXPECT_EQ(picture->height(), 5);
  // The box sits at (30, 40) in its parent, yet its blue starts at pixel (0, 0) of the picture.
  EXPECT_EQ(testing::pixel(picture->frames().front().image, 0, 0), 0xFF0000FFu);

  s.ui.resize(box, 10.2, 0);
  EXPECT_EQ(s.ui.snapshot(box)->height(), 1);
  const NodeId gone = s.ui.region();
  s.ui.destroy(gone);
  // A destroyed node still yields a picture, one transparent pixel with an id of its own, and not
  // null.
  const auto stale = s.ui.snapshot(gone);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->width(), 1);
  EXPECT_EQ(testing::alpha(testing::pixel(stale->frames().front().image, 0, 0)), 0);
  EXPECT_NE(stale->id(), picture->id());
}

// A snapshot is painted on a surface of its own, which starts see-through:
// where the node draws nothing (a rounded box's corners) stays transparent,
// also when the surface's memory held an opaque snapshot of the same size
// just before.
TEST(Snapshot, WhatTheNodeDoesNotDrawStaysTransparent) {
  Scene s(400, 400);
  const NodeId solid = s.place("-fx-background-color: red;", 0, 0, 300, 300);
  const NodeId rounded = s.place("-fx-background-color: blue; -fx-background-radius: 60;", 0, 0, 300, 300);
  s.restyle(s.root);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    {
      // The inner scope drops the opaque picture before the rounded box is painted, so its memory
      // is free for reuse.
      const auto opaque = s.ui.snapshot(solid);
      ASSERT_TRUE(opaque);
      EXPECT_EQ(testing::pixel(opaque->frames().front().image, 1, 1), 0xFFFF0000u);
    }
    const auto picture = s.ui.snapshot(rounded);
    ASSERT_TRUE(picture);
    const dori_canvas::gfx::Image& pixels = picture->frames().front().image;
    // Point (5, 5) is within the box but about 77 from the corner arc's centre at (60, 60), beyond
    // the radius of 60.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{299, 0}, std::pair{0, 299}, std::pair{299, 299}, std::pair{5, 5}}) {
      EXPECT_EQ(testing::pixel(pixels, x, y), 0u) << x << ", " << y;
    }
    EXPECT_EQ(testing::pixel(pixels, 150, 150), 0xFF0000FFu);
  }
}

TEST(WindowMetrics, SizeFiresOnceAndScaleFiresNothing) {
  Scene s(100, 100);
  int fired = 0;
  s.ui.windows()[s.window].handlers.push_back(
      {event::kWindowSize, std::make_shared<const std::function<void(Ui&, std::size_t)>>(
                               [&fired](Ui&, std::size_t) { ++fired; })});
  s.ui.set_window_size(s.window, 300, 200);
  // The same size again must not call the handler a second time.
  s.ui.set_window_size(s.window, 300, 200);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(s.ui.windows()[s.window].size_changed);
  EXPECT_TRUE(s.ui.node(s.root)->layout_dirty);

  const NodeId child = s.place("", 0, 0, 10, 10);
  // Cleared by hand, so that the mark checked below can only come from the scale calls.
  s.ui.node(child)->layout_dirty = false;
  s.ui.set_window_scale(s.window, 0);
  // A scale of 0 is not kept; the window stands at 1.0.
  EXPECT_EQ(s.ui.windows()[s.window].scale, 1.0);
  s.ui.set_window_scale(s.window, 2);
  EXPECT_EQ(s.ui.windows()[s.window].scale, 2.0);
  EXPECT_TRUE(s.ui.node(child)->layout_dirty) << "every node of the tree is laid out again";
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace dori_ui::ui
