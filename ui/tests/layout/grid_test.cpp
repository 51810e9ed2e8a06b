/*
 * Checks how a grid pane sizes its tracks and places children in them. Grid owns a Ui with one
 * grid pane, and add puts a fixed-size child in a cell. Some tests show the grid and read
 * rectangles back, others call the track functions directly to see one stage of the sizing alone.
 * Constraints, grow priorities and styles have to be in place before either, since the sizes are
 * worked out from them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using layout::TrackConstraint;
using node::NodeId;
using testing::Laid;
using testing::Rect;

struct Grid {
  Laid t;
  NodeId grid;

  Grid() { grid = t.ui.create(node::Kind(node::GridPaneData{}), "GridPane"); }
  node::GridPaneData& data() { return *t.ui.node(grid)->kind.get<node::GridPaneData>(); }
  NodeId add(double w, double h, std::uint32_t col, std::uint32_t row, std::uint32_t col_span = 1) {
    const NodeId c = t.fixed(w, h);
    node::Node& n = *t.ui.node(c);
    n.column_index = col;
    n.row_index = row;
    n.column_span = col_span;
    t.ui.insert_child(grid, Ui::kEnd, c);
    return c;
  }
  // Takes the column widths in two stages: first the sizes the children and constraints ask for,
  // then those sizes grown or shrunk towards the given width. Nothing is laid out, so the children
  // keep their places.
  std::vector<double> columns(double width) {
    layout::GridTrackSizes sizes = t.ui.grid_track_sizes(grid, 1, false, nullptr);
    t.ui.adjust_grid_tracks(grid, 1, sizes, width);
    return sizes.sizes;
  }
};

TEST(GridPane, TracksAsLargeAsTheirLargestChild) {
  for (double scale : {1.0, 2.0}) {
    Grid g;
    const NodeId a = g.add(30, 10, 0, 0);
    const NodeId b = g.add(50, 20, 1, 0);
    const NodeId c = g.add(40, 15, 0, 1);
    g.t.ui.set_style(g.grid, "-fx-padding: 4; -fx-hgap: 6; -fx-vgap: 2");
    g.t.show(g.grid, 300, 200, scale);
    // Column 0 is max(30, 40) = 40 wide and row 0 is max(10, 20) = 20 high, and children fill
    // their cells. Column 1 starts at 4 + 40 + 6 = 50, row 1 at 4 + 20 + 2 = 26.
    EXPECT_EQ(g.t.at(a), (Rect{4, 4, 40, 20})) << scale;
    EXPECT_EQ(g.t.at(b), (Rect{50, 4, 50, 20})) << scale;
    EXPECT_EQ(g.t.at(c), (Rect{4, 26, 40, 15})) << scale;
    EXPECT_EQ(g.t.ui.compute_size(g.grid, 1, 0, -1), 4 + 40 + 6 + 50 + 4);
  }
}

TEST(GridPane, ConstraintsFixTracksAndPercentagesShareTheRemainder) {
  Grid g;
  // The preferred 100 is capped by the maximum of 80, and the column has no grow priority to take
  // more of the 500.
  g.data().column_constraints = {TrackConstraint{50, 100, 80}};
  g.add(200, 10, 0, 0);  // does not widen the fixed column
  EXPECT_EQ(g.columns(500), (std::vector<double>{80}));

  Grid p;
  p.data().column_constraints = {TrackConstraint{-1, -1, -1, 50}, TrackConstraint{-1, -1, -1, 50}};
  p.add(200, 10, 1, 0);
  // Half of 101 is 50.5; tracks stay whole and still add up to 101, the odd pixel going to the
  // first.
  EXPECT_EQ(p.columns(101), (std::vector<double>{51, 50}));

  Grid q;
  q.data().column_constraints = {TrackConstraint{-1, -1, -1, 25}, TrackConstraint{-1, -1, -1, 25}};
  q.add(100, 10, 2, 0);
  q.add(100, 10, 3, 0);
  // The two percentage columns take half the width, so the 200 of the other two must be the
  // remaining half: 200 / 0.5 = 400.
  EXPECT_EQ(q.t.ui.compute_size(q.grid, 1, 0, -1), 400);
}

TEST(GridPane, SpanningChildrenWidenAlwaysThenSometimesThenTheLastTrack) {
  struct Case {
    std::uint8_t grow0, grow1;
    std::vector<double> want;
  };
  // A priority of 2 beats 1 wherever it stands in the span; with no priority set, the last spanned
  // track takes all the extra.
  const Case cases[] = {
      {2, css::kUnset, {90, 50}},
      {1, 2, {50, 90}},
      {css::kUnset, css::kUnset, {50, 90}},
  };
  for (const Case& c : cases) {
    Grid g;
    g.add(50, 10, 0, 0);
    g.add(50, 10, 1, 0);
    g.add(140, 10, 0, 1, 2);
    g.data().column_constraints = {TrackConstraint{-1, -1, -1, -1, c.grow0}, TrackConstraint{-1, -1, -1, -1, c.grow1}};
    // 40 pixels to spare, all wanted by the span.
    EXPECT_EQ(g.columns(140), c.want) << int(c.grow0) << " " << int(c.grow1);
  }
  // The computed width counts what the span needs beyond its tracks.
  Grid g;
  g.add(50, 10, 0, 0);
  g.add(50, 10, 1, 0);
  g.add(150, 10, 0, 1, 2);
  g.t.ui.set_style(g.grid, "-fx-hgap: 10");
  g.t.ui.restyle_subtree(g.grid, true);
  // The span covers 50 + 10 + 50 = 110 with the gap included, so it needs 150 - 110 = 40 more.
  EXPECT_EQ(g.t.ui.compute_size(g.grid, 1, 0, -1), 50 + 10 + 50 + 40);
}

TEST(GridPane, ShrinksNonPercentageColumnsTowardsTheirMinimums) {
  Grid g;
  const NodeId a = g.add(100, 10, 0, 0);
  const NodeId b = g.add(100, 10, 1, 0);
  g.t.ui.set_min_width(a, 80);
  g.t.ui.set_min_width(b, 20);
  // The columns must lose 80 together. The first can give only 20 before its minimum of 80, so the
  // second gives the other 60.
  EXPECT_EQ(g.columns(120), (std::vector<double>{80, 40}));
}

// A width that is not a number leaves the tracks at their sizes, a
// growing column included, and the layout ends.
TEST(GridPaneDeathTest, ANaNWidthLeavesTheTracksAtTheirSizes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto build = [](Grid& g) {
    g.t.ui.set_hgrow(g.add(50, 10, 0, 0), 2);
    g.add(30, 10, 1, 0);
  };
  auto lay_out = [nan](Grid& g) {
    g.t.show(g.grid, 300, 200);
    g.t.ui.resize(g.grid, nan, 40);
    g.t.ui.layout_node(g.grid);
  };
  // NaN compares false with every number, so a loop waiting for the spare width to run out might
  // not end. The time limit comes first, so such a loop fails here instead of hanging the same
  // calls below.
  DORI_ASSERT_ENDS_IN_TIME(30, Grid g; build(g); g.columns(nan); lay_out(g));
  Grid g;
  build(g);
  EXPECT_EQ(g.columns(nan), (std::vector<double>{50, 30}));
  lay_out(g);
  EXPECT_EQ(g.t.at(g.t.ui.children(g.grid)[1]).width, 30);
}

TEST(GridPane, ChildFillAndPositionFromTheChildThenTheConstraint) {
  Grid g;
  TrackConstraint column{-1, 100, -1};
  // The column is 100 wide, aligns right and fills. A child's own setting wins over each of these:
  // without fill it sits at 100 - 30 = 70, and centred at (100 - 30) / 2 = 35.
  column.second = layout::kRight;
  column.fill = 1;
  g.data().column_constraints = {column};
  const NodeId filled = g.add(30, 10, 0, 0);
  const NodeId kept = g.add(30, 10, 0, 1);
  g.t.ui.node(kept)->fill_width = 0;
  const NodeId own = g.add(30, 10, 0, 2);
  g.t.ui.node(own)->fill_width = 0;
  g.t.ui.node(own)->halignment = layout::kCenter;
  g.t.show(g.grid, 300, 200);
  EXPECT_EQ(g.t.at(filled), (Rect{0, 0, 100, 10}));
  EXPECT_EQ(g.t.at(kept), (Rect{70, 10, 30, 10}));
  EXPECT_EQ(g.t.at(own), (Rect{35, 20, 30, 10}));
}

TEST(GridTracks, CountFromChildrenAndGrowFromSingleTrackChildren) {
  Grid g;
  g.add(10, 10, 0, 0);
  const NodeId wide = g.add(10, 10, 3, 0);
  g.t.ui.set_hgrow(wide, 2);
  g.add(10, 10, 1, 1, 2);  // spans: gives no priority
  // The child in column 3 makes four tracks, though column 2 is reached only by the span.
  const layout::GridTracks t = g.t.ui.grid_tracks(g.grid, 1);
  EXPECT_EQ(t.prefs, (std::vector<double>{-1, -1, -1, -1}));
  EXPECT_EQ(t.grows, (std::vector<std::uint8_t>{0, 0, 0, 2}));
  EXPECT_TRUE(g.t.ui.grid_tracks(g.t.ui.region(), 1).mins.empty());

  std::vector<double> sizes = {0, 0, 0, 5};
  layout::GridTracks grows = t;
  grows.grows = {1, 1, 1, 0};
  // Each growing track gets 3 of the 10, and the pixel left over goes to the first. The return
  // value is what could not be handed out.
  EXPECT_EQ(g.t.ui.grow_or_shrink_tracks(g.grid, 1, grows, sizes, 10, 1), 0);
  EXPECT_EQ(sizes, (std::vector<double>{4, 3, 3, 5}));
  // A percentage track takes no part even with a matching priority, so the 10 is split between the
  // first two.
  grows.percents = {-1, -1, 30, -1};
  sizes = {0, 0, 0, 5};
  EXPECT_EQ(g.t.ui.grow_or_shrink_tracks(g.grid, 1, grows, sizes, 10, 1), 0);
  EXPECT_EQ(sizes, (std::vector<double>{5, 5, 0, 5}));
  sizes = {0, 0, 0, 0};
  EXPECT_EQ(g.t.ui.grow_or_shrink_tracks(g.grid, 1, grows, sizes, -4, 1), -4);  // all at their minimum
}

}  // namespace
}  // namespace dori_ui::ui
