/*
 * Checks where a BorderPane puts its regions and what size it reports. Each test starts from a
 * fresh Frame and changes sizes, margins or slots. It then either shows the pane at a chosen size
 * and reads the rectangles back, or asks compute_size without showing anything. A change made
 * after show needs another layout() before the rectangles are read.
 */
#include <gtest/gtest.h>

#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

struct Frame {
  Laid t;
  NodeId pane;
  NodeId top, left, center;

  Frame() {
    pane = t.ui.create(node::Kind(node::BorderPaneData{}), "BorderPane");
    top = t.fixed(100, 40);
    left = t.fixed(72, 100);
    center = t.fixed(10, 10);
    set(&node::BorderPaneData::top, top);
    t.ui.set_left(pane, left);
    t.ui.set_center(pane, center);
  }
  // Puts a node in a region slot as the pane's child.
  void set(std::optional<NodeId> node::BorderPaneData::*slot, NodeId n) {
    t.ui.insert_child(pane, Ui::kEnd, n);
    t.ui.node(pane)->kind.get<node::BorderPaneData>()->*slot = n;
    // The slot is written straight into the node's data rather than through a setter, so layout is
    // requested after the write.
    t.ui.request_layout(pane);
  }
};

TEST(BorderPane, TopLeftCenterAndBottomAtAnyScale) {
  for (double scale : {1.0, 2.0}) {
    Frame f;
    f.t.show(f.pane, 800, 600, scale);
    EXPECT_EQ(f.t.at(f.top), (Rect{0, 0, 800, 40})) << scale;
    EXPECT_EQ(f.t.at(f.left), (Rect{0, 40, 72, 560})) << scale;
    EXPECT_EQ(f.t.at(f.center), (Rect{72, 40, 728, 560})) << scale;

    const NodeId bottom = f.t.fixed(50, 30);
    f.set(&node::BorderPaneData::bottom, bottom);
    f.t.ui.layout();
    EXPECT_EQ(f.t.at(bottom), (Rect{0, 570, 800, 30})) << scale;
    // The bottom's 30 comes out of the middle band alone: 600 - 40 - 30 = 530.
    EXPECT_EQ(f.t.at(f.left).height, 530) << scale;
    EXPECT_EQ(f.t.at(f.center).height, 530) << scale;
  }
}

TEST(BorderPane, MarginsUnmanagedRegionsAndDefaultPositions) {
  Frame f;
  f.t.set_margin(f.top, 8);
  const NodeId right = f.t.fixed(30, 20);
  f.t.ui.set_max_height(right, 20);
  f.set(&node::BorderPaneData::right, right);
  // These limits stop the center from filling its band, so its position shows: x = (770 - 100) / 2
  // = 335, y = 56 + (544 - 50) / 2 = 303.
  f.t.ui.set_max_size(f.center, 100, 50);
  f.t.ui.set_managed(f.left, false);
  f.t.show(f.pane, 800, 600);
  EXPECT_EQ(f.t.at(f.top), (Rect{8, 8, 784, 40}));
  EXPECT_EQ(f.t.at(right), (Rect{770, 56, 30, 20}));  // right edge, top
  // The unmanaged left rail leaves its room to the center, which centres
  // itself in the middle band (0..770 by 56..600).
  EXPECT_EQ(f.t.at(f.center), (Rect{335, 303, 100, 50}));
}

TEST(BorderPane, PlacesRegionsAsIfAtLeastItsMinimumSize) {
  Frame f;
  f.t.ui.set_min_size(f.top, 100, 40);
  f.t.ui.set_min_size(f.center, 300, 200);
  f.t.show(f.pane, 100, 100);
  EXPECT_EQ(f.t.at(f.pane).width, 100);
  // Wider than the 100 of the pane itself: 72 for the left plus the center's minimum of 300.
  EXPECT_EQ(f.t.at(f.top).width, 372);
  EXPECT_EQ(f.t.at(f.center), (Rect{72, 40, 300, 200}));
}

TEST(BorderPaneSize, RegionsPlusInsets) {
  Frame f;
  f.t.ui.set_style(f.pane, "-fx-padding: 5");
  f.t.ui.restyle_subtree(f.pane, true);
  EXPECT_EQ(f.t.ui.compute_size(f.pane, 1, 0, -1), 5 + 100 + 5);  // max(72 + 10, 100)
  EXPECT_EQ(f.t.ui.compute_size(f.pane, 1, 1, -1), 5 + 40 + 100 + 5);
  Laid empty;
  const NodeId bare = empty.ui.create(node::Kind(node::BorderPaneData{}), "BorderPane");
  EXPECT_EQ(empty.ui.compute_size(bare, 1, 0, -1), 0);
  EXPECT_EQ(empty.ui.border_regions(empty.ui.region())[2], std::nullopt);
}

}  // namespace
}  // namespace dori_ui::ui
