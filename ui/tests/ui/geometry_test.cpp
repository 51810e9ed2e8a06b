/*
 * Checks the numbers that layout and painting rest on: insets, transforms, bounds, computed sizes
 * and content bias. Styled cases set a style, restyle the node and then ask, because the answers
 * come from the resolved style as well as from the node's own fields. Several answers are kept
 * between calls, so those tests count how often the real work is done and make sure a change is
 * never answered with an old value. Handles of removed nodes are asked too and give neutral
 * answers such as empty insets or no bias.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <cmath>
#include <limits>

#include "css/styled_fixture.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/ui/stroked_bounds.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Styled;

TEST(Insets, BorderPlacementAndPadding) {
  struct Case {
    std::string style;
    // The inset expected on all four sides. A border adds the part of its width lying inside the
    // edge: 2 inside gives 2 + 4 = 6, centred gives 1 + 4 = 5, outside gives 0 + 4 = 4. Of several
    // borders the one reaching furthest in counts: 0 + 3 against 1 + 0 gives 3. A sum below zero,
    // here 1 - 4, becomes 0.
    double side;
  };
  const Case cases[] = {
      {"-fx-border-color: red; -fx-border-width: 2; -fx-border-style: solid inside; -fx-padding: 4", 6},
      {"-fx-border-color: red; -fx-border-width: 2; -fx-border-style: solid centered; -fx-padding: 4", 5},
      {"-fx-border-color: red; -fx-border-width: 2; -fx-border-style: solid outside; -fx-padding: 4", 4},
      {"-fx-border-color: red, blue; -fx-border-width: 3, 10; -fx-border-insets: 0, 1; "
       "-fx-border-style: solid inside, solid outside",
       3},
      {"-fx-border-color: red; -fx-border-width: 1; -fx-border-insets: -4", 0},
  };
  for (const Case& c : cases) {
    Styled s;
    const NodeId n = s.add("Region", {});
    s.ui.set_style(n, c.style);
    s.restyle(n);
    EXPECT_EQ(s.ui.insets(n), (css::Insets{c.side, c.side, c.side, c.side})) << c.style;
  }
}

TEST(Insets, SnapToTheWindowScale) {
  // Insets go to the nearest device pixel: at scale 2, 1.3 is 2.6 pixels, rounded to 3, which is
  // 1.5 again in layout units. At scale 1 it becomes 1.
  for (auto [scale, want] : {std::pair{2.0, 1.5}, std::pair{1.0, 1.0}}) {
    Styled s;
    const NodeId root = s.add("Region", {});
    const NodeId n = s.add("Region", {}, root);
    testing::add_window(s.ui, root, scale);
    s.ui.set_style(n, "-fx-padding: 1.3");
    s.restyle(root);
    EXPECT_EQ(s.ui.insets(n).top, want) << scale;
    // Takes effect without a restyle, so the snapping is done when the insets are asked for and
    // not when the style is resolved.
    s.ui.node(n)->snap_to_pixel = false;
    EXPECT_EQ(s.ui.insets(n).top, 1.3);
  }
  Ui ui;
  const NodeId gone = ui.region();
  ui.remove(gone);
  EXPECT_EQ(ui.insets(gone), css::Insets{});
}

TEST(Transforms, ScaleAndRotateAboutTheCentreThenTranslate) {
  Ui ui;
  const NodeId n = ui.region();
  ui.resize(n, 10, 10);
  node::Node& r = *ui.node(n);
  r.layout_x = 100;
  r.layout_y = 50;
  r.scale_x = r.scale_y = 2;
  // The centre is (5, 5). Doubling about it sends the corner (0, 0) to (-5, -5), and the layout
  // position of (100, 50) then gives (95, 45).
  const auto p = ui.local_transform(n).map({0, 0});
  EXPECT_DOUBLE_EQ(p.x, 95);
  EXPECT_DOUBLE_EQ(p.y, 45);
  r.scale_x = r.scale_y = 1;
  r.rotate = 90;
  // A quarter turn, clockwise with y pointing down, takes the top left corner to the top right
  // one, (10, 0), before the same move by (100, 50).
  const auto q = ui.local_transform(n).map({0, 0});
  EXPECT_NEAR(q.x, 110, 1e-9);
  EXPECT_NEAR(q.y, 50, 1e-9);
}

TEST(Transforms, StyleValuesWinOverTheNodeFields) {
  Styled s(".n { -fx-translate-x: 7; -fx-scale-y: 3; }");
  const NodeId n = s.add("Region", {"n"});
  // The style's 7 has to replace this 100; were they added, x would be 107.
  s.ui.set_translate_x(n, 100);
  s.restyle(n);
  const auto p = s.ui.local_transform(n).map({0, 0});
  EXPECT_DOUBLE_EQ(p.x, 7);
}

TEST(Transforms, ToWindowThroughParentsAndTheOwnerOfAClip) {
  Ui ui;
  const NodeId root = ui.region();
  const NodeId child = ui.region();
  const NodeId clip = ui.rectangle(4, 4);
  ui.insert_child(root, Ui::kEnd, child);
  ui.set_clip(child, clip);
  ui.node(root)->layout_x = 10;
  ui.node(child)->layout_x = 5;
  ui.node(child)->translate_y = 2;
  ui.node(clip)->layout_y = 1;
  // The clip is no child of the node it clips, yet its way to the window leads through that node:
  // x is 10 + 5, and y is the owner's translate of 2 plus the clip's own 1.
  const auto p = ui.local_to_window(clip).map({0, 0});
  EXPECT_DOUBLE_EQ(p.x, 15);
  EXPECT_DOUBLE_EQ(p.y, 3);
  const Bounds b = ui.bounds_in_window(clip);
  EXPECT_EQ(b, (Bounds{15, 3, 4, 4}));
  // The inverse way: (16, 4) less the clip's origin at (15, 3).
  const auto local = ui.scene_to_local(clip, 16, 4);
  EXPECT_DOUBLE_EQ(local.x, 1);
  EXPECT_DOUBLE_EQ(local.y, 1);
  const NodeId gone = ui.region();
  ui.remove(gone);
  // The transform of a removed node is the identity, so the point comes back as it was.
  EXPECT_EQ(ui.local_transform(gone).map({3, 4}).x, 3);
}

TEST(Bounds, GroupsUniteTheirVisibleChildren) {
  Ui ui;
  const NodeId group = ui.create(node::Kind::plain(node::KindTag::Group), "Group");
  const NodeId hidden = ui.region();
  ui.insert_child(group, Ui::kEnd, hidden);
  ui.resize(hidden, 50, 50);
  ui.set_visible(hidden, false);
  // An invisible child adds nothing, and a group without visible children has empty bounds, not a
  // box at some child's position.
  EXPECT_EQ(ui.bounds_in_local(group), Bounds{});
  const NodeId a = ui.region();
  ui.insert_child(group, Ui::kEnd, a);
  ui.resize(a, 30, 40);
  ui.relocate(a, 10, 20);
  EXPECT_EQ(ui.bounds_in_local(group), (Bounds{10, 20, 30, 40}));
  const NodeId b = ui.region();
  ui.insert_child(group, Ui::kEnd, b);
  ui.resize(b, 5, 5);
  // The new child sits at the origin, so the box now runs from (0, 0) to the far corner of the
  // first child, (10 + 30, 20 + 40).
  EXPECT_EQ(ui.bounds_in_local(group), (Bounds{0, 0, 40, 60}));
  ui.node(b)->scale_x = ui.node(b)->scale_y = 2;
  ui.relocate(b, 100, 100);  // relocate is not moved by the scale: bounds start at 0
  // Scaling 5 by 2 about the centre adds 2.5 on each side, so the box starts at 97.5 and is 10
  // wide.
  EXPECT_EQ(ui.bounds_in_parent(b), (Bounds{97.5, 97.5, 10, 10}));
}

TEST(Bounds, ShapesWithTheirStrokes) {
  struct Case {
    std::string style;
    // A circle of radius 5 about the origin, plus the part of the stroke outside its outline: half
    // the width when centred, nothing when inside, the full 2 when outside.
    Bounds want;
  };
  const Case cases[] = {
      {"", Bounds{-5, -5, 10, 10}},
      {"-fx-stroke: black; -fx-stroke-width: 2", Bounds{-6, -6, 12, 12}},
      {"-fx-stroke: black; -fx-stroke-width: 2; -fx-stroke-type: inside", Bounds{-5, -5, 10, 10}},
      {"-fx-stroke: black; -fx-stroke-width: 2; -fx-stroke-type: outside", Bounds{-7, -7, 14, 14}},
  };
  for (const Case& c : cases) {
    Styled s;
    const NodeId circle = s.ui.circle(5);
    s.ui.set_style(circle, c.style);
    s.restyle(circle);
    const Bounds b = s.ui.bounds_in_local(circle);
    EXPECT_NEAR(b.x, c.want.x, 0.05) << c.style;
    EXPECT_NEAR(b.width, c.want.width, 0.1) << c.style;
  }
  Styled s;
  // Drawn from right to left, so its box must start at the smaller x, 2, with a width of 8 and not
  // -8.
  const NodeId line = s.ui.create(node::Kind(node::Shape{node::Line{10, 5, 2, 9}}), "Line");
  s.ui.set_stroke(line, std::nullopt);  // no stroke: the geometric box alone
  s.restyle(line);
  EXPECT_EQ(s.ui.bounds_in_local(line), (Bounds{2, 5, 8, 4}));
  // A round cap reaches as far as a square one would.
  const NodeId capped = s.ui.create(node::Kind(node::Shape{node::Line{0, 0, 10, 0}}), "Line");
  s.ui.set_style(capped, "-fx-stroke-width: 4; -fx-stroke-line-cap: round");
  s.restyle(capped);
  const Bounds b = s.ui.bounds_in_local(capped);
  // Half the stroke width, 2, is added past both ends and on both sides, so the length of 10
  // becomes 14.
  EXPECT_NEAR(b.x, -2, 1e-6);
  EXPECT_NEAR(b.y, -2, 1e-6);
  EXPECT_NEAR(b.width, 14, 1e-6);
  // Path text that cannot be read gives empty bounds and not an error.
  const NodeId bad = s.ui.svg_path("not a path");
  EXPECT_EQ(s.ui.bounds_in_local(bad), Bounds{});
}

TEST(Bounds, OneOutlineUnderEveryStrokeItIsDrawnWith) {
  // The same outline text in several nodes and looks: each keeps its own
  // stroke's reach, also after a restyle of a node already measured.
  const struct {
    const char* style;
    // Half the width for a centred stroke, 0 for an inside one. The last case repeats the first,
    // so the node that is kept must also shrink back after a wider stroke.
    double reach;  // past the outline's box on each side
  } cases[] = {
      {"-fx-stroke: black; -fx-stroke-width: 2", 1},
      {"-fx-stroke: black; -fx-stroke-width: 6", 3},
      {"-fx-stroke: black; -fx-stroke-width: 6; -fx-stroke-type: inside", 0},
      {"-fx-stroke: black; -fx-stroke-width: 2", 1},
  };
  Styled s;
  // This node goes through all the looks in turn, while a fresh one with the same text meets each
  // look for the first time. Both must agree, whichever of them was measured before.
  const NodeId kept = s.ui.svg_path("M0 0 H10 V10 H0 Z");
  for (const auto& c : cases) {
    const NodeId fresh = s.ui.svg_path("M0 0 H10 V10 H0 Z");
    for (const NodeId n : {kept, fresh}) {
      s.ui.set_style(n, c.style);
      s.restyle(n);
      const Bounds b = s.ui.bounds_in_local(n);
      EXPECT_NEAR(b.x, -c.reach, 0.05) << c.style;
      EXPECT_NEAR(b.width, 10 + 2 * c.reach, 0.1) << c.style;
    }
  }
}

TEST(Bounds, AStrokedFigureIsMeasuredOncePerFigureAndStroke) {
  // Numbers no other test draws, so that this thread has not measured them.
  const node::Shape figures[] = {
      {node::Circle{0.25, 0.5, 7.3125}},
      {node::Rectangle{1.5, 2.5, 13.0625, 9.1875, 4, 4}},
      {node::Ellipse{3, 4, 6.4375, 2.5625}},
      {node::Line{0.5, 0.5, 11.6875, 3.0625}},
      {node::Arc{2, 2, 5.8125, 5.8125, 15, 230.5, node::ArcType::Round}},
  };
  Styled s;
  for (const node::Shape& figure : figures) {
    // Gives the bounds together with the number of measurements this one call needed. The counter
    // runs on from earlier calls, so just the difference says anything.
    const auto measured = [&](const NodeId shape) {
      const std::uint64_t before = stroked_bounds_measured();
      const Bounds b = s.ui.bounds_in_local(shape);
      return std::pair{b, stroked_bounds_measured() - before};
    };
    const NodeId first = s.ui.create(node::Kind(figure), "Shape");
    const NodeId second = s.ui.create(node::Kind(figure), "Shape");
    for (const NodeId n : {first, second}) {
      // Both nodes get the same stroke, since a kept measurement is shared when figure and stroke
      // are both equal.
      s.ui.set_style(n, "-fx-stroke: black; -fx-stroke-width: 3.375");
      s.restyle(n);
    }
    const auto [bounds, once] = measured(first);
    EXPECT_EQ(once, 1u) << figure.geometry.index();
    EXPECT_EQ(measured(first), std::pair(bounds, std::uint64_t{0})) << "asked again";
    EXPECT_EQ(measured(second), std::pair(bounds, std::uint64_t{0})) << "the same figure in another node";
    // A wider stroke reaches further, and is measured for itself.
    s.ui.set_style(second, "-fx-stroke: black; -fx-stroke-width: 9.375");
    s.restyle(second);
    const auto [wider, again] = measured(second);
    EXPECT_EQ(again, 1u) << figure.geometry.index();
    EXPECT_LT(wider.x, bounds.x) << figure.geometry.index();
    EXPECT_GT(wider.width, bounds.width) << figure.geometry.index();
    // The kept bounds are those a fresh measure finds.
    s.ui.node(first)->kind.get<node::Shape>()->geometry = figure.geometry;
    EXPECT_EQ(s.ui.bounds_in_local(first), bounds);
  }
  // A grown circle is a figure of its own.
  const NodeId circle = s.ui.create(node::Kind(node::Shape{node::Circle{0.25, 0.5, 7.3125}}), "Shape");
  s.ui.set_style(circle, "-fx-stroke: black; -fx-stroke-width: 3.375");
  s.restyle(circle);
  const Bounds small = s.ui.bounds_in_local(circle);
  // Written straight into the node, with no request or restyle after it. The new bounds must
  // therefore follow from the figure's present values and not from a mark on the node.
  std::get<node::Circle>(s.ui.node(circle)->kind.get<node::Shape>()->geometry).radius = 10.3125;
  const std::uint64_t before = stroked_bounds_measured();
  const Bounds grown = s.ui.bounds_in_local(circle);
  EXPECT_EQ(stroked_bounds_measured() - before, 1u);
  // The radius grows by 3 under the same stroke, so the width grows by twice that.
  EXPECT_NEAR(grown.width - small.width, 6, 0.1);
}

TEST(Bounds, ImageViewsFitTheirPicture) {
  struct Case {
    double fit_width, fit_height;
    bool preserve;
    double width, height;
  };
  // The picture is 200 by 100. Keeping the ratio takes the smaller factor: 50/200 against 50/100
  // gives 50 by 25. A fit of 0 leaves that side free: it keeps its natural size, or follows the
  // other side when the ratio is kept, as 20/100 gives 40 by 20.
  const Case cases[] = {{50, 50, true, 50, 25}, {50, 50, false, 50, 50}, {50, 0, false, 50, 100},
                        {0, 20, true, 40, 20}, {0, 0, false, 200, 100}};
  std::vector<std::uint32_t> pixels(200 * 100, 0xFF000000);
  const auto picture = image::Image::from_argb(200, 100, pixels);
  ASSERT_TRUE(picture);
  for (const Case& c : cases) {
    Ui ui;
    node::ImageViewData data;
    data.image = picture;
    data.fit_width = c.fit_width;
    data.fit_height = c.fit_height;
    data.preserve_ratio = c.preserve;
    const NodeId view = ui.create(node::Kind(std::move(data)), "ImageView");
    EXPECT_EQ(ui.bounds_in_local(view), (Bounds{0, 0, c.width, c.height})) << c.fit_width << " " << c.fit_height;
  }
  Ui ui;
  node::ImageViewData empty;
  // Without a picture the box is the fit size alone, and a negative fit counts as 0.
  empty.fit_width = -1;
  empty.fit_height = 30;
  EXPECT_EQ(ui.bounds_in_local(ui.create(node::Kind(std::move(empty)), "ImageView")), (Bounds{0, 0, 0, 30}));
}

TEST(Relocate, MovesTheVisualBoundsToThePoint) {
  Ui ui;
  const NodeId group = ui.create(node::Kind::plain(node::KindTag::Group), "Group");
  const NodeId shape = ui.create(node::Kind(node::Shape{node::Rectangle{0, -12, 5, 5}}), "Rectangle");
  ui.insert_child(group, Ui::kEnd, shape);
  // Settled first, so that the layout mark checked at the end can come from nothing but the
  // relocate.
  testing::settle(ui, group);
  ui.relocate(shape, 10, 20);
  EXPECT_EQ(ui.node(shape)->layout_x, 10);
  // The shape is drawn from y = -12, so its layout position must be 20 + 12 for its top edge to
  // land on 20.
  EXPECT_EQ(ui.node(shape)->layout_y, 32);
  EXPECT_TRUE(ui.node(group)->layout_dirty);  // a Group parent lays out again
}

// Sizes answered by code, to check the size rules around them.
struct FixedSizes : node::Custom {
  std::type_index type_identity() const override { return typeid(FixedSizes); }
  void layout_children(Ui&, NodeId) override {}
  // Counts its calls, so that a test can tell a cached answer from a new one.
  std::optional<double> pref_width(Ui&, NodeId, double) override { ++asked; return 80; }
  // Depends on the width handed in, so the height comes out right just when the width was settled
  // first.
  std::optional<double> pref_height(Ui&, NodeId, double width) override { return width / 2; }
  std::uint8_t content_bias() const override { return node::kBiasHorizontal; }
  int asked = 0;
};

TEST(Autosize, BoundsThePreferredSizeTheMinimumWinning) {
  Ui ui;
  const NodeId n = ui.region();
  // The preferred 30 is within the maximum of 40, but the minimum of 50 is applied last and wins
  // over both.
  ui.set_min_width(n, 50);
  ui.set_pref_width(n, 30);
  ui.set_max_width(n, 40);
  ui.set_pref_height(n, 20);
  ui.autosize(n);
  EXPECT_EQ(ui.node(n)->width, 50);
  EXPECT_EQ(ui.node(n)->height, 20);

  const NodeId text = ui.text_node("t");
  ui.autosize(text);
  EXPECT_EQ(ui.node(text)->width, 0);
  // The one entry is the region. Autosizing the text changed no size and left no entry.
  EXPECT_TRUE(ui.resized().size() == 1);
}

TEST(Autosize, AskTheBiasedDimensionFirstAndCacheTheAnswer) {
  Ui ui;
  auto sizes = std::make_shared<FixedSizes>();
  // The test keeps its own pointer to the object shared with the node, to read the counter while
  // the Ui does the asking.
  const NodeId n = ui.create(node::Kind(std::shared_ptr<node::Custom>(sizes)), "Custom");
  ui.autosize(n);
  EXPECT_EQ(ui.node(n)->width, 80);
  // The bias is horizontal, so the width of 80 is found first and passed on, and the height is
  // half of it.
  EXPECT_EQ(ui.node(n)->height, 40);
  // The arguments after the node are which size (0 minimum, 1 preferred, 2 maximum), the axis (0
  // width, 1 height) and the other dimension, where -1 means unconstrained.
  ui.compute_size(n, 1, 0, -1);
  EXPECT_EQ(sizes->asked, 1);  // cached for the same other dimension
  ui.compute_size(n, 1, 0, 7);
  EXPECT_EQ(sizes->asked, 2);
  // The unconstrained answer and the last four constrained ones are kept: a
  // layout asks a node both ways, at several widths.
  ui.compute_size(n, 1, 0, -1);
  ui.compute_size(n, 1, 0, 7);
  EXPECT_EQ(sizes->asked, 2);
  // 9 is new and makes the third ask. The three calls after it repeat known constraints and are
  // answered from the cache.
  ui.compute_size(n, 1, 0, 9);
  ui.compute_size(n, 1, 0, 7);
  ui.compute_size(n, 1, 0, 9);
  ui.compute_size(n, 1, 0, -1);
  EXPECT_EQ(sizes->asked, 3);
  ui.compute_size(n, 1, 0, 11);
  ui.compute_size(n, 1, 0, 13);
  EXPECT_EQ(sizes->asked, 5);
  for (const double other : {7.0, 9.0, 11.0, 13.0, -1.0}) ui.compute_size(n, 1, 0, other);
  EXPECT_EQ(sizes->asked, 5);
  ui.compute_size(n, 1, 0, 15);  // the oldest of the four, 7, goes
  ui.compute_size(n, 1, 0, 9);
  EXPECT_EQ(sizes->asked, 6);
  ui.compute_size(n, 1, 0, 7);
  EXPECT_EQ(sizes->asked, 7);
  // Drops the unconstrained answer and the constrained ones alike, so each of the three calls
  // below asks again: 7 + 3 = 10.
  ui.request_layout(n);
  ui.compute_size(n, 1, 0, -1);
  ui.compute_size(n, 1, 0, 9);
  ui.compute_size(n, 1, 0, 7);
  EXPECT_EQ(sizes->asked, 10);
}

TEST(ComputeSize, SetSizesStyleSizesAndTheirSentinels) {
  Styled s(".styled { -fx-pref-width: 70; }");
  const NodeId n = s.add("Region", {"styled"});
  s.restyle(n);
  s.ui.set_pref_width(n, 120);
  EXPECT_EQ(s.ui.compute_size(n, 1, 0, -1), 70);  // the style wins
  const NodeId m = s.add("Region", {});
  s.ui.set_pref_width(m, 120);
  // Negative infinity as a minimum stands for the preferred size, so the answer is 120. Other
  // negative values, like the -7 below, count as 0.
  s.ui.set_min_width(m, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(s.ui.compute_size(m, 0, 0, -1), 120);
  s.ui.set_min_width(m, -7);
  EXPECT_EQ(s.ui.compute_size(m, 0, 0, -1), 0);
  // A size that is not a number counts as 0 and must not spread into the layout's sums.
  s.ui.set_max_height(m, std::nan(""));
  EXPECT_EQ(s.ui.compute_size(m, 2, 1, -1), 0);
  // The maximum width was never set, which leaves it unbounded.
  EXPECT_EQ(s.ui.compute_size(m, 2, 0, -1), std::numeric_limits<double>::max());
  EXPECT_EQ(s.ui.compute_size(m, 3, 0, -1), 0);  // no such size
  EXPECT_EQ(s.ui.compute_size(m, 1, 2, -1), 0);  // no such axis
}

TEST(ContentBias, FromChildrenAndKinds) {
  Ui ui;
  const NodeId pane = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane");
  EXPECT_EQ(ui.content_bias(pane), node::kBiasNone);
  node::FlowPaneData vertical;
  vertical.vertical = true;
  const NodeId flow = ui.create(node::Kind(vertical), "FlowPane");
  ui.insert_child(pane, Ui::kEnd, flow);
  // The pane has no bias of its own and takes that of its child.
  EXPECT_EQ(ui.content_bias(pane), node::kBiasVertical);
  ui.insert_child(pane, Ui::kEnd, ui.flow_pane({}, 0, 0));
  // With children of both kinds the horizontal bias wins, although the vertical child came first.
  EXPECT_EQ(ui.content_bias(pane), node::kBiasHorizontal);

  const NodeId border = ui.create(node::Kind(node::BorderPaneData{}), "BorderPane");
  const NodeId top = ui.create(node::Kind(vertical), "FlowPane");
  // Set in the pane's data alone, not added as a child. A vertical bias in the top place does not
  // become the pane's own.
  ui.node(border)->kind.get<node::BorderPaneData>()->top = top;
  EXPECT_EQ(ui.content_bias(border), node::kBiasNone);
  const NodeId gone = ui.region();
  ui.remove(gone);
  EXPECT_EQ(ui.content_bias(gone), node::kBiasNone);
}

// Layouts ask a node's bias again and again and the answer is kept: every
// change below a node that was asked, on this thread or another, gives the
// new answer, and another Ui's nodes of the same handles keep their own.
TEST(ContentBias, KeptAnswersFollowEveryChangeBelow) {
  Ui ui;
  const NodeId across = ui.flow_pane({}, 0, 0);
  const NodeId inner = ui.hbox({}, 0);
  // Another box lies between the one asked and the one changed, so news of a change has to climb
  // more than one level.
  const NodeId outer = ui.vbox({ui.hbox({inner}, 0)}, 0);
  const NodeId other = ui.region();
  // This first ask matters: it leaves a kept answer that the first step then has to replace.
  EXPECT_EQ(ui.content_bias(outer), node::kBiasNone);
  const struct {
    const char* change;
    std::function<void()> apply;
    std::uint8_t bias;
  } steps[] = {
      {"a flow pane comes in below", [&] { ui.insert_child(inner, Ui::kEnd, across); }, node::kBiasHorizontal},
      {"its box leaves the layout", [&] { ui.set_managed(inner, false); }, node::kBiasNone},
      {"the box comes back", [&] { ui.set_managed(inner, true); }, node::kBiasHorizontal},
      {"the flow pane is taken out", [&] { ui.detach(across); }, node::kBiasNone},
      {"a vertical flow pane comes in",
       [&] {
         node::FlowPaneData vertical;
         vertical.vertical = true;
         ui.insert_child(inner, Ui::kEnd, ui.create(node::Kind(vertical), "FlowPane"));
       },
       node::kBiasVertical},
      {"the first flow pane is put back on another thread",
       [&] { std::thread([&] { ui.insert_child(inner, 0, across); }).join(); }, node::kBiasHorizontal},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    EXPECT_EQ(ui.content_bias(outer), step.bias);
    EXPECT_EQ(ui.content_bias(other), node::kBiasNone);
  }
  // The same handles in a second Ui are its own nodes.
  Ui second;
  const NodeId flow = second.flow_pane({}, 0, 0);
  EXPECT_EQ(second.content_bias(flow), node::kBiasHorizontal);
  // The second Ui has just its flow pane, so this handle names no node there and must not pick up
  // the answer kept for the first Ui.
  EXPECT_EQ(second.content_bias(outer), node::kBiasNone);
  EXPECT_EQ(ui.content_bias(outer), node::kBiasHorizontal);
}

TEST(Builders, PlainNodes) {
  Ui ui;
  const NodeId a = ui.region();
  const NodeId h0 = ui.hbox({a}, 0);
  EXPECT_EQ(ui.node(h0)->type_name, "HBox");
  EXPECT_TRUE(ui.node(h0)->kind.box_fill());
  // A spacing of 0 is left unset in the style, unlike the 6 below. The flow pane differs: its gaps
  // of 0 are stored as set values.
  EXPECT_FALSE(ui.node(h0)->style.get().spacing.has_value());
  EXPECT_EQ(ui.node(h0)->children, std::vector<NodeId>{a});
  EXPECT_EQ(ui.node(ui.vbox({}, 6))->style.get().spacing, 6);
  const NodeId flow = ui.flow_pane({}, 0, 0);
  EXPECT_EQ(ui.node(flow)->style.get().hgap, 0);
  EXPECT_EQ(ui.node(flow)->style.get().vgap, 0);
  // The builder takes no wrap length, so this is the default.
  EXPECT_EQ(ui.node(flow)->kind.get<node::FlowPaneData>()->pref_wrap_length, 400);
  const auto& circle = std::get<node::Circle>(ui.node(ui.circle(10))->kind.get<node::Shape>()->geometry);
  EXPECT_EQ(circle.radius, 10);
  EXPECT_EQ(circle.center_x, 0);
  EXPECT_EQ(ui.node(ui.rectangle(3, 4))->type_name, "Rectangle");
  // The path is kept as the text that was passed in.
  EXPECT_EQ(*std::get<node::SvgPath>(ui.node(ui.svg_path("M0 0"))->kind.get<node::Shape>()->geometry).path, "M0 0");
  EXPECT_TRUE(ui.classes(ui.text_node("x")).empty());
  const Tooltip tip = Tooltip::make("hint");
  EXPECT_EQ(*tip.text, "hint");
  EXPECT_EQ(tip.show_delay_ms, 1000u);
  EXPECT_EQ(tip.hide_delay_ms, 200u);
  EXPECT_FALSE(tip.shown);
}

}  // namespace
}  // namespace dori_ui::ui
