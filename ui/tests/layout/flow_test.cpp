/*
 * Checks how flow panes place and measure fixed-size children against rectangles worked out by
 * hand. Flow owns the Ui and keeps the child ids in insertion order; a test adjusts the pane,
 * calls show and reads places back with at. Sizes and runs are asked of the Ui directly, without a
 * window.
 */
#include <gtest/gtest.h>

#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

struct Flow {
  Laid t;
  NodeId pane;
  std::vector<NodeId> kids;

  Flow(std::vector<double> widths, double hgap, double vgap, bool vertical = false) {
    for (double w : widths) kids.push_back(t.fixed(w, 30));
    pane = t.ui.flow_pane(kids, hgap, vgap);
    t.ui.node(pane)->kind.get<node::FlowPaneData>()->vertical = vertical;
  }
};

TEST(FlowPane, WrapsRowsWithGapsAtAnyScale) {
  for (double scale : {1.0, 2.0}) {
    Flow f({100, 100, 100, 100}, 10, 5);
    f.t.show(f.pane, 250, 200, scale);
    EXPECT_EQ(f.t.at(f.kids[0]), (Rect{0, 0, 100, 30})) << scale;
    EXPECT_EQ(f.t.at(f.kids[1]), (Rect{110, 0, 100, 30})) << scale;  // ends at 210
    EXPECT_EQ(f.t.at(f.kids[2]), (Rect{0, 35, 100, 30})) << scale;   // would end at 320
    EXPECT_EQ(f.t.at(f.kids[3]), (Rect{110, 35, 100, 30})) << scale;
  }
}

TEST(FlowPane, CentresEachRowAndTheBlock) {
  Flow f({100, 100, 60}, 10, 0);
  f.t.ui.set_alignment(f.pane, css::Pos::Center);
  f.t.show(f.pane, 250, 100);
  // Rows of 210 and 60; the block of 60 high in 100.
  EXPECT_EQ(f.t.at(f.kids[0]), (Rect{20, 20, 100, 30}));
  EXPECT_EQ(f.t.at(f.kids[2]), (Rect{95, 50, 60, 30}));
}

TEST(FlowPane, TheFirstChildOfARunNeverWraps) {
  Flow f({300, 40}, 10, 0);
  f.t.show(f.pane, 250, 100);
  EXPECT_EQ(f.t.at(f.kids[0]), (Rect{0, 0, 300, 30}));  // alone, overflowing
  EXPECT_EQ(f.t.at(f.kids[1]), (Rect{0, 30, 40, 30}));
  const std::vector<layout::FlowRun> runs = f.t.ui.flow_runs(f.pane, 250);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].width, 300);
  // A node that is no flow pane has no runs, but a flow pane without children still has one.
  EXPECT_EQ(f.t.ui.flow_runs(f.t.ui.region(), 250).size(), 0u);
  Flow empty({}, 10, 0);
  EXPECT_EQ(empty.t.ui.flow_runs(empty.pane, 250).size(), 1u);
}

TEST(FlowPane, RowsAreAsHighAsTheirTallestAndShortChildrenCentre) {
  Flow f({40, 40}, 0, 0);
  f.t.ui.set_pref_height(f.kids[0], 50);
  f.t.ui.set_max_height(f.kids[1], 30);
  f.t.show(f.pane, 250, 100);
  EXPECT_EQ(f.t.at(f.kids[0]), (Rect{0, 0, 40, 50}));
  // The row is 50 high, so the child capped at 30 sits (50 - 30) / 2 = 10 down.
  EXPECT_EQ(f.t.at(f.kids[1]), (Rect{40, 10, 40, 30}));
}

TEST(FlowPane, VerticalPanesWrapIntoColumns) {
  Flow f({40, 50, 40}, 8, 10, true);
  // Two children end at 30 + 10 + 30 = 70, within 75; a third would end at 110, so it starts a
  // column at 50 + 8 = 58.
  f.t.show(f.pane, 300, 75);
  // Each child fills its column's width.
  EXPECT_EQ(f.t.at(f.kids[0]), (Rect{0, 0, 50, 30}));
  EXPECT_EQ(f.t.at(f.kids[1]), (Rect{0, 40, 50, 30}));
  EXPECT_EQ(f.t.at(f.kids[2]), (Rect{58, 0, 40, 30}));
  layout::FlowRun run{{{f.kids[0], 0, 0, 40, 30}, {f.kids[1], 0, 0, 60, 30}}, 0, 0, 0};
  // The run is laid out as a row here although the pane is vertical: 40 + 8 + 60 = 108 wide, with
  // the 12 passed in as its y.
  f.t.ui.normalize_run(f.pane, run, true, 1, 12, 8, 10);
  EXPECT_EQ(run.width, 108);
  EXPECT_EQ(run.rects[1].y, 12);
}

TEST(FlowPaneSize, WrapLengthAndWidestChild) {
  Flow f({100, 100}, 0, 0);
  f.t.ui.set_style(f.pane, "-fx-padding: 3");
  f.t.ui.restyle_subtree(f.pane, true);
  // The preferred width is a wrap length of 400 plus 6 of padding, not the children's 200; the
  // minimum is the widest child plus padding.
  EXPECT_EQ(f.t.ui.compute_size(f.pane, 1, 0, -1), 406);
  EXPECT_EQ(f.t.ui.compute_size(f.pane, 0, 0, -1), 106);
  EXPECT_EQ(f.t.ui.compute_size(f.pane, 1, 1, 150), 66);  // two rows at 144
  Flow v({100, 100}, 0, 0, true);
  EXPECT_EQ(v.t.ui.compute_size(v.pane, 0, 0, -1), v.t.ui.compute_size(v.pane, 1, 0, -1));
}

}  // namespace
}  // namespace dori_ui::ui
