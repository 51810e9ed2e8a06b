/*
 * Checks which scroll bars a scroll pane shows, how much room they take from the viewport, and how
 * the scroll values move the content. PaneScene builds the pane around content of a fixed size;
 * options are set before show, and the results are read from ScrollPaneData and the nodes it
 * names. Scroll values are shares from 0 to 1 of the distance the content can travel, not pixels.
 */
#include <gtest/gtest.h>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

struct PaneScene {
  Laid t;
  NodeId content;
  NodeId pane;

  PaneScene(double content_width, double content_height) {
    content = t.fixed(content_width, content_height);
    pane = t.ui.scroll_pane(content);
  }
  // Looked up anew on each call, so a test sees the state after the latest layout.
  const node::ScrollPaneData& data() { return *t.ui.node(pane)->kind.get<node::ScrollPaneData>(); }
  void show(double width, double height) { t.show(pane, width, height); }
};

// A bar shown on one side shrinks the viewport on the other: 500 px of width need the horizontal
// bar, which leaves 400 - 12 = 388 px of height. The corner shows just when both bars do.
TEST(ScrollPaneLayout, OnlyTheBarsTheContentNeeds) {
  PaneScene s(500, 300);
  s.show(400, 400);
  // Bars without a preferred size are 12 px thick.
  EXPECT_TRUE(s.data().h_bar_shown);
  EXPECT_FALSE(s.data().v_bar_shown) << "388 px still hold 300";
  EXPECT_EQ(s.t.ui.viewport_bounds(s.pane), (Bounds{0, 0, 400, 388}));
  EXPECT_EQ(s.t.at(s.data().h_bar), (Rect{0, 388, 400, 12}));
  EXPECT_FALSE(s.t.ui.node(s.data().v_bar)->visible);
  EXPECT_FALSE(s.t.ui.node(s.data().corner)->visible);
  EXPECT_EQ(s.t.at(s.content), (Rect{0, 0, 500, 300}));
  const auto* bar = s.t.ui.node(s.data().h_bar)->kind.get<node::ScrollBarData>();
  EXPECT_DOUBLE_EQ(bar->visible_amount, 400.0 / 500);

  PaneScene both(500, 500);
  both.show(400, 400);
  EXPECT_TRUE(both.data().h_bar_shown && both.data().v_bar_shown);
  EXPECT_TRUE(both.t.ui.node(both.data().corner)->visible);
  EXPECT_EQ(both.t.at(both.data().corner), (Rect{388, 388, 12, 12}));
  EXPECT_EQ(both.t.ui.viewport_bounds(both.pane), (Bounds{0, 0, 388, 388}));
}

TEST(ScrollPaneLayout, FitToWidthShowsNoHorizontalBar) {
  PaneScene s(500, 300);
  // Lets the content shrink below its 500 px, so that fitting can bring it to the viewport's 400.
  s.t.ui.set_min_width(s.content, 100);
  s.t.ui.set_fit_to_width(s.pane);
  s.show(400, 400);
  EXPECT_FALSE(s.data().h_bar_shown);
  EXPECT_EQ(s.t.at(s.content).width, 400);
}

// The content moves by the value times what sticks out: (1000 - 400) * 1 = 600 to the left, even
// with the bar hidden by policy. Content smaller than the viewport has nothing to travel and stays
// at 0. Events count changes of the stored value, not calls.
TEST(ScrollPaneLayout, ValuesMoveTheContent) {
  PaneScene s(1000, 300);
  s.t.ui.set_hbar_policy(s.pane);
  s.show(400, 400);
  EXPECT_FALSE(s.data().h_bar_shown);
  int h_events = 0;
  s.t.ui.on(s.pane, event::kHScrollChanged, [&](Ui&, NodeId) { ++h_events; });
  s.t.ui.set_hvalue(s.pane, 1);
  EXPECT_EQ(s.t.ui.node(s.data().content_holder)->layout_x, -600) << "wider than the viewport";
  s.t.ui.set_hvalue(s.pane, 5);
  EXPECT_EQ(h_events, 1) << "limited to the range: no change";

  PaneScene narrow(300, 300);
  narrow.show(400, 400);
  narrow.t.ui.set_hvalue(narrow.pane, 1);
  EXPECT_EQ(narrow.t.ui.node(narrow.data().content_holder)->layout_x, 0);

  PaneScene tall(300, 1000);
  tall.show(400, 400);
  int v_events = 0;
  tall.t.ui.on(tall.pane, event::kVScrollChanged, [&](Ui&, NodeId) { ++v_events; });
  tall.t.ui.set_vvalue(tall.pane, 0.5);
  // Half of 1000 - 400 is 300, and the bar's own value follows the pane's.
  EXPECT_EQ(tall.t.ui.node(tall.data().content_holder)->layout_y, -300);
  EXPECT_EQ(tall.t.ui.node(tall.data().v_bar)->kind.get<node::ScrollBarData>()->value, 0.5);
  tall.t.ui.set_vvalue(tall.pane, 0.5);
  EXPECT_EQ(v_events, 1);
}

}  // namespace
}  // namespace dori_ui::ui
