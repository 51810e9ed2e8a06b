/*
 * Checks how HBox, VBox, StackPane and plain Pane place and measure their children. Placement
 * tests build a small tree, show it at a fixed size and compare rectangles in the parent's
 * coordinates. Size tests call compute_size directly, where the first number picks minimum,
 * preferred or maximum (0, 1, 2) and the second width or height (0, 1). One test drives
 * grow_or_shrink_areas by itself, passing in the sizes it adjusts.
 */
#include <gtest/gtest.h>

#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

// Three 50-wide children in a 300-wide HBox with spacing 10.
struct Row {
  Laid t;
  NodeId a, b, c, box;

  explicit Row(std::optional<css::Pos> alignment = std::nullopt) {
    a = t.fixed(50, 20);
    b = t.fixed(50, 20);
    c = t.fixed(50, 20);
    box = t.ui.hbox({a, b, c}, 10);
    if (alignment) t.ui.set_alignment(box, *alignment);
    t.ui.set_pref_size(box, 300, 40);
  }
  // The box goes under a Pane because show sizes the root to the window; as a child it keeps its
  // preferred 300 x 40.
  void show(double scale) {
    const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {box});
    t.show(root, 800, 600, scale);
  }
};

TEST(HBox, PlacesChildrenWithSpacingAlignedAndGrown) {
  struct Case {
    std::optional<css::Pos> alignment;
    bool grow_middle;
    double xa, xb, xc, wb;
  };
  // The children and gaps take 3 * 50 + 2 * 10 = 170, leaving 130. Centering starts at 130 / 2 =
  // 65; growing makes the middle 50 + 130 = 180 wide and moves the last to 60 + 180 + 10 = 250.
  const Case cases[] = {
      {std::nullopt, false, 0, 60, 120, 50},
      {css::Pos::Center, false, 65, 125, 185, 50},
      {std::nullopt, true, 0, 60, 250, 180},
  };
  for (double scale : {1.0, 2.0}) {
    for (const Case& c : cases) {
      Row r(c.alignment);
      if (c.grow_middle) r.t.ui.set_hgrow(r.b, static_cast<std::uint8_t>(css::Priority::Always));
      r.show(scale);
      EXPECT_EQ(r.t.at(r.box), (Rect{0, 0, 300, 40}));
      EXPECT_EQ(r.t.at(r.a).x, c.xa) << scale;
      EXPECT_EQ(r.t.at(r.b), (Rect{c.xb, 0, c.wb, 40})) << scale;  // fills the height
      EXPECT_EQ(r.t.at(r.c).x, c.xc) << scale;
    }
  }
}

TEST(HBox, ShrinksChildrenTowardsTheirMinimums) {
  Laid t;
  const NodeId a = t.fixed(100, 10);
  const NodeId b = t.fixed(100, 10);
  t.ui.set_min_width(a, 90);
  t.ui.set_min_width(b, 20);
  const NodeId box = t.ui.hbox({a, b}, 0);
  t.ui.set_pref_size(box, 120, 10);
  t.show(t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {box}), 800, 600);
  // 80 to take away: 40 each, then the first stops at 90 and the second
  // gives the rest.
  EXPECT_EQ(t.at(a).width, 90);
  // The second ends 70 below its preferred 100, still above its minimum of 20, and 90 + 30 fills
  // the box exactly.
  EXPECT_EQ(t.at(b), (Rect{90, 0, 30, 10}));
}

TEST(VBox, BottomAlignedBlockAndChildrenThatDoNotFill) {
  Laid t;
  const NodeId a = t.fixed(40, 30);
  const NodeId b = t.fixed(60, 20);
  t.ui.set_max_width(b, 60);
  // Without filling, the first child stays 40 wide in the 180 of content width, centred at 10 +
  // (180 - 40) / 2 = 80.
  const NodeId box = t.ui.create(node::Kind::vbox(false), "VBox", {}, {a, b});
  t.ui.set_spacing(box, 5);
  t.ui.set_alignment(box, css::Pos::BottomCenter);
  t.ui.set_style(box, "-fx-padding: 10");
  t.show(box, 200, 100);
  // Content 80 x 80; the block of 30 + 5 + 20 ends at the bottom inset.
  EXPECT_EQ(t.at(a), (Rect{80, 35, 40, 30}));
  EXPECT_EQ(t.at(b), (Rect{70, 70, 60, 20}));
}

TEST(BoxSize, PreferredSizeAddsInsetsAndSpacingOnlyBetweenChildren) {
  Laid t;
  const NodeId empty = t.ui.hbox({}, 5);
  t.ui.set_style(empty, "-fx-padding: 10");
  const NodeId full = t.ui.hbox({t.fixed(10, 4), t.fixed(20, 8), t.fixed(30, 6)}, 5);
  t.ui.set_style(full, "-fx-padding: 1 2 3 4");
  // Nothing is shown in this test, so the padding has to be applied by restyling before the sizes
  // are asked.
  t.ui.restyle_subtree(empty, true);
  t.ui.restyle_subtree(full, true);
  EXPECT_EQ(t.ui.compute_size(empty, 1, 0, -1), 20);
  EXPECT_EQ(t.ui.compute_size(empty, 1, 1, -1), 20);
  // Widths and two gaps make 10 + 20 + 30 + 2 * 5 = 70; the right and left padding of 2 and 4 add
  // 6.
  EXPECT_EQ(t.ui.compute_size(full, 1, 0, -1), 70 + 6);
  EXPECT_EQ(t.ui.compute_size(full, 1, 1, -1), 8 + 4);
  EXPECT_EQ(t.ui.compute_size(full, 2, 0, -1), layout::kUnbounded);
}

TEST(GrowOrShrinkAreas, ByPriorityAndWholePixels) {
  Laid t;
  // Shrinking by 15 children 10, 1 and 10 above their minimums, unsnapped.
  std::vector<NodeId> kids;
  for (double room : {10.0, 1.0, 10.0}) {
    const NodeId k = t.fixed(50, 10);
    t.ui.set_min_width(k, 50 - room);
    kids.push_back(k);
  }
  const NodeId box = t.ui.hbox(kids, 0);
  t.ui.node(box)->snap_to_pixel = false;
  std::vector<double> sizes = {50, 50, 50};
  // An even share is 5 each, but the middle child can give only 1. The other two split the
  // remaining 14, 7 each. The result is what could not be placed, here 0.
  EXPECT_EQ(t.ui.grow_or_shrink_areas(box, kids, sizes, -15, -1, 2, true, false), 0);
  EXPECT_EQ(sizes, (std::vector<double>{43, 49, 43}));

  // Snapped at scale 1: 2 pixels among 3 growing children go one at a time.
  t.ui.node(box)->snap_to_pixel = true;
  for (NodeId k : kids) t.ui.set_hgrow(k, 1);
  // The call changes the sizes in place, so they are reset before each one.
  sizes = {50, 50, 50};
  EXPECT_EQ(t.ui.grow_or_shrink_areas(box, kids, sizes, 2, -1, 1, true, false), 0);
  EXPECT_EQ(sizes, (std::vector<double>{51, 51, 50}));
  // Never-growing children are left alone.
  sizes = {50, 50, 50};
  // The children's grow value is still 1 while this call passes 2, so the whole 2 comes back
  // undistributed.
  EXPECT_EQ(t.ui.grow_or_shrink_areas(box, kids, sizes, 2, -1, 2, true, false), 2);
}

TEST(RegionSize, ReachesBackToZeroAndIsUnboundedAbove) {
  Laid t;
  const NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  const NodeId child = t.fixed(30, 10);
  t.ui.insert_child(pane, Ui::kEnd, child);
  t.ui.relocate(child, 50, 0);
  EXPECT_EQ(t.ui.compute_size(pane, 1, 0, -1), 80);
  t.ui.relocate(child, -20, 0);
  t.ui.request_layout(pane);
  // The child now spans -20 to 10, so the width is 30; at 50 it was 80 because the span is
  // measured from zero, not from the child's left edge.
  EXPECT_EQ(t.ui.compute_size(pane, 1, 0, -1), 30);
  EXPECT_EQ(t.ui.compute_size(pane, 2, 1, -1), layout::kUnbounded);
}

TEST(StackPane, CentresByDefaultAndHonoursTheChildsOwnAlignment) {
  Laid t;
  const NodeId small = t.fixed(20, 10);
  // The maximum keeps the child from filling the 100 x 50 content area, so its alignment shows: 5
  // + (100 - 20) / 2 = 45 and 5 + (50 - 10) / 2 = 25.
  t.ui.set_max_size(small, 20, 10);
  const NodeId corner = t.fixed(20, 10);
  t.ui.set_max_size(corner, 20, 10);
  t.ui.set_child_alignment(corner, css::Pos::TopLeft);
  const NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {small, corner});
  t.ui.set_style(pane, "-fx-padding: 5");
  t.show(pane, 110, 60);
  EXPECT_EQ(t.at(small), (Rect{45, 25, 20, 10}));
  EXPECT_EQ(t.at(corner), (Rect{5, 5, 20, 10}));
  // Minimum height passes the width on; preferred height less the insets.
  EXPECT_EQ(t.ui.compute_size(pane, 1, 0, -1), 30);
  EXPECT_EQ(t.ui.compute_size(pane, 1, 1, 300), 20);
}

}  // namespace
}  // namespace dori_ui::ui
