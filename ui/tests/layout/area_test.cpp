#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

// A node shown in a window of the scale, under a Pane root.
struct InWindow {
  Laid t;
  NodeId root;
  explicit InWindow(double scale) {
    root = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
    testing::add_window(t.ui, root, scale);
  }
  NodeId add(NodeId child) {
    t.ui.insert_child(root, Ui::kEnd, child);
    return child;
  }
};

// An ImageView without picture: its height is its fit height, its baseline
// its bottom.
NodeId picture(Ui& ui, double width, double height) {
  node::ImageViewData data;
  data.fit_width = width;
  data.fit_height = height;
  return ui.create(node::Kind(std::move(data)), "ImageView");
}

TEST(SnapToPixels, RoundsUpToDevicePixels) {
  struct Case {
    double scale, v, want;
  };
  const Case cases[] = {{2, 10.2, 10.5}, {1, 10.2, 11}, {1, 10.0, 10.0}, {2, 10.3, 10.5}, {1, std::nextafter(3.0, 4.0), 3},
                        {1, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
                        {2, 2e15, 2e15}};
  for (const Case& c : cases) {
    InWindow w(c.scale);
    const NodeId n = w.add(w.t.ui.region());
    EXPECT_DOUBLE_EQ(w.t.ui.snap_to_pixels(n, c.v), c.want) << c.scale << " " << c.v;
  }
  InWindow w(2);
  const NodeId n = w.add(w.t.ui.region());
  w.t.ui.node(n)->snap_to_pixel = false;
  EXPECT_EQ(w.t.ui.snap_to_pixels(n, 10.2), 10.2);
  Ui ui;
  EXPECT_EQ(ui.snap_to_pixels(ui.region(), 10.2), 11);  // in no window: scale 1
}

TEST(PositionInArea, AlignsInsideTheMarginsAndRoundsToDevicePixels) {
  struct Case {
    double scale;
    std::uint8_t hpos, vpos;
    double area_x, x, y;
  };
  const Case cases[] = {
      {1, layout::kLeft, layout::kBottom, 0, 0, 70},  {1, layout::kCenter, layout::kMiddle, 0, 35, 35},
      {1, layout::kRight, layout::kTop, 0, 70, 0},    {2, layout::kLeft, layout::kTop, 10.3, 10.5, 0},
      {2, layout::kLeft, layout::kTop, 10.2, 10.0, 0}, {1, layout::kLeft, layout::kTop, 10.3, 10, 0},
  };
  for (const Case& c : cases) {
    InWindow w(c.scale);
    const NodeId child = w.add(w.t.fixed(30, 30));
    w.t.ui.resize(child, 30, 30);
    w.t.ui.position_in_area(w.root, child, {c.area_x, 0, 100, 100}, 0, {}, c.hpos, c.vpos);
    EXPECT_EQ(w.t.at(child).x, c.x) << c.area_x;
    EXPECT_EQ(w.t.at(child).y, c.y) << int(c.vpos);
  }
  // Without a baseline, baseline alignment puts the bottom on the baseline.
  InWindow w(1);
  const NodeId child = w.add(w.t.fixed(30, 30));
  w.t.ui.resize(child, 30, 30);
  w.t.ui.position_in_area(w.root, child, {0, 5, 100, 100}, 20, {}, layout::kLeft, layout::kBaseline);
  EXPECT_EQ(w.t.at(child).y, 5 + 20 - 30);
}

TEST(LayoutInArea, ResizesWithinLimitsInsideRoundedMargins) {
  struct Case {
    double scale, margin, min_width, max_width;
    Rect want;
  };
  const Case cases[] = {
      {1, 5, 0, layout::kUnbounded, {5, 5, 90, 30}},
      {2, 0.4, 0, layout::kUnbounded, {0.5, 0.5, 99, 39}},
      {1, 0.4, 0, layout::kUnbounded, {0, 0, 100, 40}},
      {1, 5, 0, 20, {5, 5, 20, 30}},     // left-aligned at its maximum
      {1, 5, 120, 110, {5, 5, 120, 30}},  // the minimum wins over the maximum
  };
  for (const Case& c : cases) {
    InWindow w(c.scale);
    const NodeId child = w.add(w.t.fixed(10, 10));
    w.t.ui.set_min_width(child, c.min_width);
    w.t.ui.set_max_width(child, c.max_width);
    const css::Insets m{c.margin, c.margin, c.margin, c.margin};
    w.t.ui.layout_in_area(w.root, child, {0, 0, 100, 40}, -1, m, true, true, layout::kLeft, layout::kTop);
    EXPECT_EQ(w.t.at(child), c.want) << c.scale << " " << c.margin;
  }
  // A Text, Group or shape keeps its size and is only positioned.
  InWindow w(1);
  const NodeId shape = w.add(w.t.ui.rectangle(12, 8));
  w.t.ui.layout_in_area(w.root, shape, {0, 0, 100, 40}, -1, {}, true, true, layout::kCenter, layout::kMiddle);
  EXPECT_EQ(w.t.ui.bounds_in_parent(shape), (Bounds{44, 16, 12, 8}));
}

TEST(Baselines, OfAreasGroupsAndBoxes) {
  Laid t;
  EXPECT_EQ(t.ui.area_baseline_offset({}, {}, 100, true, 0), 0);
  const NodeId view = picture(t.ui, 10, 12);
  t.set_margin(view, 3);
  EXPECT_EQ(t.ui.area_baseline_offset({view}, {}, 100, true, 0), 15);
  // A resizable child without a baseline: its bounded height counts.
  const NodeId region = t.fixed(10, 30);
  EXPECT_EQ(t.ui.area_baseline_offset({view, region}, {}, 100, false, 0), 30);
  EXPECT_EQ(t.ui.area_baseline_offset({view, region}, {}, 100, true, 80), 20);

  // A Group answers for its first child that has a baseline.
  const NodeId group = t.ui.create(node::Kind::plain(node::KindTag::Group), "Group", {}, {t.fixed(5, 5), picture(t.ui, 4, 9)});
  t.ui.relocate(t.ui.node(group)->children[1], 0, 7);
  EXPECT_EQ(t.ui.baseline_offset(group), 16);

  // An HBox has a baseline only when it aligns on baselines, and only when
  // every child has one.
  const NodeId row = t.ui.hbox({picture(t.ui, 4, 9)}, 0);
  EXPECT_EQ(t.ui.baseline_offset(row), std::nullopt);
  t.ui.set_alignment(row, css::Pos::BaselineLeft);
  t.ui.restyle_subtree(row, true);
  EXPECT_EQ(t.ui.baseline_offset(row), 9);
  t.ui.insert_child(row, Ui::kEnd, t.ui.region());
  EXPECT_EQ(t.ui.baseline_offset(row), std::nullopt);
  EXPECT_EQ(t.ui.baseline_offset(t.ui.region()), std::nullopt);
}

TEST(HBox, BaselineAlignmentSitsRegionsOnTheBaselineWithoutStretching) {
  Laid t;
  const NodeId tall = picture(t.ui, 10, 30);
  const NodeId short_one = picture(t.ui, 10, 10);
  const NodeId region = t.fixed(10, 5);
  const NodeId box = t.ui.hbox({tall, short_one, region}, 0);  // fill set, but baseline-aligned
  t.ui.set_alignment(box, css::Pos::BaselineLeft);
  t.ui.set_pref_size(box, 100, 50);
  t.show(t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {box}), 200, 200);
  EXPECT_EQ(t.ui.bounds_in_parent(tall).y, 0);
  EXPECT_EQ(t.ui.bounds_in_parent(short_one).y, 20);
  EXPECT_EQ(t.at(region), (Rect{20, 25, 10, 5}));
  // Its preferred height: the largest part above plus the largest below.
  EXPECT_EQ(t.ui.box_size(box, true, false, false, -1, 1), 30);
}

// Sizes answered by code, with a horizontal bias: height = 1000 / width.
struct Wrapping : node::Custom {
  std::type_index type_identity() const override { return typeid(Wrapping); }
  void layout_children(Ui&, NodeId) override {}
  std::optional<double> min_width(Ui&, NodeId, double) override { return 20; }
  std::optional<double> pref_width(Ui&, NodeId, double) override { return 100; }
  std::optional<double> pref_height(Ui&, NodeId, double width) override { return width > 0 ? 1000 / width : 10; }
  std::uint8_t content_bias() const override { return node::kBiasHorizontal; }
};

TEST(ChildAreas, MarginsAndTheAlternateSizeOfABiasedChild) {
  InWindow w(1);
  Ui& ui = w.t.ui;
  const NodeId wrap = w.add(ui.create(node::Kind(std::make_shared<Wrapping>()), "Custom"));
  const css::Insets m{10, 10, 10, 10};
  // Measured at 200 - 20 = 180 wide: ceil(1000 / 180) = 6.
  EXPECT_EQ(ui.child_pref_area_height(w.root, wrap, m, 200), 26);
  EXPECT_EQ(ui.child_pref_area_height(w.root, wrap, m, -1), 30);  // at its preferred width
  ui.set_max_width(wrap, 50);
  EXPECT_EQ(ui.child_min_area_height(w.root, wrap, m, -1), 20 + ui.compute_size(wrap, 0, 1, 50));
  EXPECT_EQ(ui.child_pref_area_width(w.root, wrap, m, -1, false), 20 + 50);
  // A shape never gets an alternate size; a stale child is its margins.
  const NodeId gone = ui.region();
  ui.remove(gone);
  EXPECT_EQ(ui.child_min_area_width(w.root, gone, m, 40, true), 20);

  InWindow scaled(2);
  const NodeId r = scaled.add(scaled.t.fixed(10, 10));
  EXPECT_EQ(scaled.t.ui.child_pref_area_height(scaled.root, r, {3.3, 0, 3.2, 0}, -1), 3.5 + 10 + 3.0);
}

TEST(BoundedNodeSize, FillOrPreferredByBias) {
  Ui ui;
  const NodeId r = ui.region();
  ui.set_pref_size(r, 40, 30);
  EXPECT_EQ(ui.bounded_node_size(r, 100, 20, false, false), (std::pair{40.0, 20.0}));
  EXPECT_EQ(ui.bounded_node_size(r, 100, 20, true, true), (std::pair{100.0, 20.0}));
  const NodeId wrap = ui.create(node::Kind(std::make_shared<Wrapping>()), "Custom");
  EXPECT_EQ(ui.child_area_size(wrap, 50, 300, true, false), (std::pair{50.0, 20.0}));
}

}  // namespace
}  // namespace dori_ui::ui
