/*
 * Tests when a node counts as on screen: its window, any scroll viewport around it, its ancestors'
 * visibility and opacity, and opaque boxes drawn over it all have a say, as does the render gate.
 * Screen sets up a plain node and a scrolled one; its helpers move a node, lay out and ask
 * node_on_screen. The gate is state shared between tests, so Screen resets it both when built and
 * when destroyed.
 */
#include <gtest/gtest.h>

#include "dori/ui/render_gate.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::render_gate {
namespace {

using node::NodeId;
using testing::place;

// A 200 x 100 window whose page holds a 20 x 20 node, and a 100 x 100
// ScrollPane at (0, 0) over 400 units of content holding a second one; a
// fresh open gate.
struct Screen {
  testing::Laid t;
  NodeId node = t.fixed(20, 20);
  NodeId parent = t.ui.create({}, "Pane", {}, {node});
  NodeId scrolled = t.fixed(20, 20);
  NodeId content = t.ui.create({}, "Pane", {}, {scrolled});
  NodeId scroll = t.ui.scroll_pane(content);
  NodeId page = t.ui.create({}, "Pane", {}, {parent, scroll});

  Screen() {
    gate() = Gate{};
    t.ui.set_pref_size(content, 100, 400);
    t.ui.set_pref_size(scroll, 100, 100);
    // Places the parent at x = 100, so a node at x in it stands at 100 + x in the window. The
    // scroll pane fills the window's left half.
    t.ui.relocate(parent, 100, 0);
    t.show(page, 200, 100);
  }
  // A test may close the gate, and it must not stay closed for whichever test runs next.
  ~Screen() { gate() = Gate{}; }
  // The scrolled node at y in its content, the content scrolled to its
  // top or its end.
  bool scrolled_on_screen(double y, bool at_end) {
    t.ui.relocate(scrolled, 0, y);
    // The scroll value is a fraction: 0 shows the top of the content and 1 its end.
    t.ui.set_vvalue(scroll, at_end ? 1 : 0);
    t.ui.layout();
    return node_on_screen(t.ui, scrolled);
  }
  // Measured and not assumed, because the viewport can be lower than the pane's preferred 100.
  double viewport_height() const { return t.ui.bounds_in_window(t.ui.lookup_all(scroll, ".viewport").front()).height; }
  // The node at x in its parent at 100.
  bool at_x(double x) {
    t.ui.relocate(node, x, 10);
    t.ui.layout();
    return node_on_screen(t.ui, node);
  }
};

TEST(OnScreen, TheWindowsEdgesCountAsInside) {
  Screen s;
  struct Case {
    double x;
    bool on;
  };
  // At x = -120 the 20-wide node spans -20 to 0 in the window and just touches the left edge,
  // which counts; one unit further doesn't. At x = 100 it starts at 200, the right edge, with the
  // same result.
  for (const Case c : {Case{-120, true}, Case{-121, false}, Case{100, true}, Case{101, false}, Case{0, true}}) {
    EXPECT_EQ(s.at_x(c.x), c.on) << c.x;
  }
}

TEST(OnScreen, AScrolledNodeMustOverlapItsViewportStrictly) {
  Screen s;
  const double h = s.viewport_height();  // the scroll bars take their share of the 100
  // With a viewport of, say, 90 units the content moves up by 310. A node at end - 20 = 290 then
  // ends at the viewport's top edge and is out, while one at 291 reaches one unit into view.
  // Touching is not enough here, unlike at the window's edges.
  const double end = 400 - h;            // how far the content moves when scrolled to its end
  struct Case {
    const char* what;
    double y;
    bool at_end;
    bool on;
  };
  for (const Case& c : {Case{"in view", 40, false, true}, Case{"scrolled out", 40, true, false},
                        Case{"just above the bottom edge", h - 1, false, true},
                        Case{"touching the bottom edge", h, false, false},
                        Case{"scrolled into view", 380, true, true},
                        Case{"touching the top edge", end - 20, true, false},
                        Case{"just below the top edge", end - 19, true, true}}) {
    EXPECT_EQ(s.scrolled_on_screen(c.y, c.at_end), c.on) << c.what;
  }
}

TEST(OnScreen, HiddenOrNearlyTransparentAncestorsHideTheNode) {
  Screen s;
  s.t.ui.relocate(s.node, 10, 10);
  struct Case {
    const char* what;
    double opacity;
    bool visible;
    bool on;
  };
  for (const Case& c : {Case{"opacity 0.02", 0.02, true, true}, Case{"opacity 0.01", 0.01, true, false},
                        Case{"hidden", 1, false, false}, Case{"shown again", 1, true, true}}) {
    // Both fields are written directly with no layout before the question, so node_on_screen must
    // read the ancestors' present values. The limit lies between 0.01, which hides, and 0.02,
    // which doesn't.
    s.t.ui.node(s.parent)->opacity = c.opacity;
    s.t.ui.node(s.parent)->visible = c.visible;
    EXPECT_EQ(node_on_screen(s.t.ui, s.node), c.on) << c.what;
  }
  // The same limit applies when the opacity comes through the setter and a layout.
  s.t.ui.set_opacity(s.parent, 0.01);
  s.t.ui.layout();
  EXPECT_FALSE(node_on_screen(s.t.ui, s.node)) << "set as its style";
}

TEST(OnScreen, APopupNodeIsTestedAgainstItsOwnWindow) {
  Screen s;
  const NodeId inside = s.t.fixed(10, 10);
  const NodeId popup = s.t.ui.create({}, "Pane", {}, {inside});
  ui::Window small;
  small.root = s.t.ui.region();
  // The popup hangs in the second window as a layer beside the root, not beneath it, so finding a
  // node's window has to search the layers too.
  small.layers.push_back(popup);
  small.width = 50;
  small.height = 50;
  s.t.ui.windows().push_back(std::move(small));
  s.t.ui.layout();
  // Placed after the layout, so the position given here is the one tested.
  place(s.t.ui, inside, 30, 30, 10, 10);
  EXPECT_TRUE(node_on_screen(s.t.ui, inside));
  // x = 150 would be inside the first window's 200 but is beyond the 50 of the window that holds
  // the popup.
  place(s.t.ui, inside, 150, 30, 10, 10);
  EXPECT_FALSE(node_on_screen(s.t.ui, inside)) << "inside the first window's width, outside its own";
}

TEST(OnScreen, NothingIsOnScreenDetachedOrWhileTheGateIsClosed) {
  Screen s;
  s.t.ui.relocate(s.node, 10, 10);
  s.t.ui.layout();
  EXPECT_TRUE(node_on_screen(s.t.ui, s.node));
  gate().effective = false;
  // With the gate closed even the page, which fills the window, is not on screen.
  for (const NodeId n : {s.node, s.parent, s.page}) EXPECT_FALSE(node_on_screen(s.t.ui, n));
  gate().effective = true;
  // Detaching the parent cuts the node off from the window, though the node itself still exists.
  s.t.ui.detach(s.parent);
  EXPECT_FALSE(node_on_screen(s.t.ui, s.node));
  const NodeId stale = s.t.fixed(1, 1);
  // The id now names a destroyed node, and the question must still get a plain false.
  s.t.ui.destroy(stale);
  EXPECT_FALSE(node_on_screen(s.t.ui, stale));
}

// The node at (110, 10) of the window, and a box drawn after it: a later
// sibling of its parent, over all of it or part, opaque or not.
TEST(OnScreen, ANodeHiddenWholeByAnOpaqueSquareBoxDrawnAfterItIsNotOnScreen) {
  struct Case {
    const char* what;
    const char* style;
    double x, y, w, h;
    bool on;
  };
  const char* opaque = "-fx-background-color: #203040;";
  // The node covers 110 to 130 across and 10 to 30 down. A 40 x 40 box at (100, 0) covers it
  // whole, while at x = 115 it leaves the strip from 110 to 115 free. The other boxes lie over the
  // node too but may let something show through, so they don't count as hiding it.
  for (const Case& c : {Case{"an opaque box over all of it", opaque, 100, 0, 40, 40, false},
                        Case{"over part of it", opaque, 115, 0, 40, 40, true},
                        Case{"a tint", "-fx-background-color: #20304080;", 100, 0, 40, 40, true},
                        Case{"rounded", "-fx-background-color: #203040; -fx-background-radius: 6;", 100, 0, 40, 40,
                             true},
                        Case{"faded", "-fx-background-color: #203040; -fx-opacity: 0.5;", 100, 0, 40, 40, true},
                        Case{"no fill", "", 100, 0, 40, 40, true}}) {
    SCOPED_TRACE(c.what);
    Screen s;
    s.t.ui.relocate(s.node, 10, 10);
    const NodeId cover = s.t.fixed(c.w, c.h);
    s.t.ui.set_style(cover, c.style);
    // Added at the end of the page's children, so it is drawn after the node's parent.
    s.t.ui.insert_child(s.page, ui::Ui::kEnd, cover);
    s.t.ui.relocate(cover, c.x, c.y);
    s.t.ui.layout();
    EXPECT_EQ(node_on_screen(s.t.ui, s.node), c.on);
    EXPECT_EQ(node_visible(s.t.ui, s.node), c.on);
  }
}

TEST(OnScreen, ABoxDrawnBeforeItOrItsOwnLayerDoesNotHideTheNodeButALayerAboveDoes) {
  Screen s;
  s.t.ui.relocate(s.node, 10, 10);
  const NodeId below = s.t.fixed(200, 100);
  s.t.ui.set_style(below, "-fx-background-color: #203040;");
  // Index 0 puts the box first among the page's children, so the node is drawn over it.
  s.t.ui.insert_child(s.page, 0, below);
  s.t.ui.layout();
  EXPECT_TRUE(node_on_screen(s.t.ui, s.node)) << "drawn before it";

  const NodeId in_layer = s.t.fixed(10, 10);
  const NodeId layer = s.t.ui.create({}, "Pane", {}, {in_layer});
  s.t.ui.set_style(layer, "-fx-background-color: #203040;");
  s.t.ui.windows()[0].layers.push_back(layer);
  s.t.ui.layout();
  // Both are placed after the layout: the layer over the whole window, the inner node well within
  // it.
  place(s.t.ui, layer, 0, 0, 200, 100);
  place(s.t.ui, in_layer, 30, 30, 10, 10);
  EXPECT_FALSE(node_on_screen(s.t.ui, s.node)) << "an opaque layer over the page";
  EXPECT_TRUE(node_on_screen(s.t.ui, in_layer)) << "its own layer's fill lies below it";
  // Hiding the layer takes effect without another layout.
  s.t.ui.node(layer)->visible = false;
  EXPECT_TRUE(node_on_screen(s.t.ui, s.node)) << "the layer hidden";
}

}  // namespace
}  // namespace dori_ui::render_gate
