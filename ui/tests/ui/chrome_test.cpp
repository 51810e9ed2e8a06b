/*
 * Drives the window chrome through simulated pointer input and checks what comes out: queued
 * window requests, the edge cursor, the maximize glyph and tooltip, and which node a hit test
 * finds. A shared fixture builds one window, places its nodes by hand and installs the title bar
 * and edge handlers. The tests press, move and release through it, then drain the request queue as
 * short strings. Since requests are only queued, a test that needs a maximized window sets that
 * state itself.
 */
#include "dori/ui/ui/chrome.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using namespace std::chrono_literals;
using event::MouseButton;

// The bands are open at their inner limit: y = 5.9 is on the top edge and y = 6 is not; in a
// window 600 high, 594.1 is on the bottom edge and 594 is not. The point (3, 3) lies in both the
// top and the left band and must give the corner.
TEST(WindowEdge, CornersFirstThenSidesAndNothingWhileMaximized) {
  struct Case {
    double x, y;
    bool maximized;
    // Empty when the point is on no edge, which is the answer for every point of a maximized
    // window.
    std::optional<std::uint8_t> edge;
  };
  const Case cases[] = {
      {3, 3, false, kEdgeTopLeft},        {797, 3, false, kEdgeTopRight},   {400, 5.9, false, kEdgeTop},
      {400, 6, false, std::nullopt},      {3, 597, false, kEdgeBottomLeft}, {797, 597, false, kEdgeBottomRight},
      {400, 594.1, false, kEdgeBottom},   {400, 594, false, std::nullopt},  {5.9, 300, false, kEdgeLeft},
      {797, 300, false, kEdgeRight},      {794, 300, false, std::nullopt},  {400, 300, false, std::nullopt},
      {3, 3, true, std::nullopt},         {797, 300, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_edge(c.x, c.y, 800, 600, c.maximized), c.edge) << c.x << "," << c.y << " " << c.maximized;
  }
}

// An 800 x 600 window whose root holds a 800 x 40 title bar with a window
// button at (700, 5) and a "no-drag" region at (100, 5).
struct Chrome {
  // Members are built in this order, so the clock exists before the Ui, and the Ui before the
  // nodes whose initializers call it. Keep that order when adding fields.
  dori::testsupport::FakeClock clock;
  Ui ui;
  NodeId glyph_holder = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {ui.maximize_glyph()});
  NodeId button = ui.window_button(glyph_holder, "Maximize", false);
  NodeId fixed = ui.region();
  NodeId bar = ui.create({}, "Pane", {"title-bar"}, {button, fixed});
  NodeId root = ui.create({}, "Pane", {}, {bar});
  std::size_t window = ui.open_window({}, root);

  Chrome() {
    // Positions are fixed here so that the tests can press at known points: x = 710 falls in the
    // button (700 to 730) and x = 110 in the region (100 to 130), both at y = 20.
    place(root, 0, 0, 800, 600);
    place(bar, 0, 0, 800, 40);
    place(button, 700, 5, 30, 30);
    place(fixed, 100, 5, 30, 30);
    ui.add_class(fixed, "no-drag");
    install_title_bar(ui, bar);
    install_edge_resize(ui, root);
  }
  void place(NodeId n, double x, double y, double w, double h) { testing::place(ui, n, x, y, w, h); }
  void move(double x, double y) { testing::Pointer{ui, window}.move(x, y); }
  void press(double x, double y) { testing::Pointer{ui, window}.press(x, y); }
  void release() { testing::Pointer{ui, window}.release(); }
  // Returns the requests posted since the last call. The exchange leaves an empty queue behind, so
  // a later check in the same test sees only new ones. Request kinds without a branch here add
  // nothing to the result.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    for (const WindowRequest& r : std::exchange(ui.windows()[window].requests, {})) {
      if (const auto* m = std::get_if<request::SetMaximized>(&r)) out.push_back(m->maximized ? "max" : "restore");
      if (std::holds_alternative<request::DragWindow>(r)) out.emplace_back("drag");
      if (const auto* d = std::get_if<request::DragResize>(&r)) out.push_back("resize " + std::to_string(d->edge));
      if (std::holds_alternative<request::Minimize>(r)) out.emplace_back("min");
    }
    return out;
  }
};

TEST(TitleBar, MovingFiveUnitsFromAnArmedPressDragsTheWindow) {
  struct Case {
    double press_x;
    double dx;
    bool maximized;
    std::vector<std::string> expected;
  };
  // The threshold includes 5.0 itself. From a maximized window the restore must be queued before
  // the drag.
  const Case cases[] = {
      {400, 4.9, false, {}},
      {400, 5.0, false, {"drag"}},
      {400, 5.0, true, {"restore", "drag"}},
      {710, 20, false, {}},  // on a window button
      {110, 20, false, {}},  // on a "no-drag" node
  };
  for (const Case& c : cases) {
    Chrome t;
    t.ui.windows()[t.window].maximized = c.maximized;
    t.press(c.press_x, 20);
    t.move(c.press_x + c.dx, 20);
    // If the press stayed armed after its first drag, this further move would add a second "drag"
    // to the list.
    if (!c.expected.empty()) t.move(c.press_x + c.dx + 10, 20);  // one drag start per press
    t.release();
    EXPECT_EQ(t.requests(), c.expected) << c.press_x << " +" << c.dx;
  }
}

TEST(TitleBar, DoubleClickTogglesMaximizedUnlessOnAButton) {
  Chrome t;
  for (int i = 0; i < 2; ++i) {
    t.press(400, 20);
    t.release();
  }
  EXPECT_EQ(t.requests(), std::vector<std::string>{"max"});
  // A second passes so that the next press starts a new click count instead of continuing the
  // previous pair.
  t.clock.advance(1s);
  // The double click only posted a request and left the flag alone, so the test sets it to get the
  // opposite toggle.
  t.ui.windows()[t.window].maximized = true;
  for (int i = 0; i < 2; ++i) {
    t.press(400, 20);
    t.release();
  }
  EXPECT_EQ(t.requests(), std::vector<std::string>{"restore"});
  t.clock.advance(1s);
  for (int i = 0; i < 2; ++i) {
    t.press(710, 20);
    t.release();
  }
  EXPECT_EQ(t.requests(), std::vector<std::string>{});  // a window button does not maximize
}

TEST(EdgeResize, APressOnAnEdgeResizesAndReachesNoNode) {
  Chrome t;
  int bar_presses = 0;
  t.ui.add_event_handler(t.bar, event::EventType::Pressed, [&](Ui&, event::InputEvent&) { ++bar_presses; });
  t.press(3, 3);
  t.release();
  // The number is the raw edge value carried by the request: (3, 3) is the top left corner, and
  // (797, 300) below is the right side.
  EXPECT_EQ(t.requests(), std::vector<std::string>{"resize 16"});
  EXPECT_EQ(bar_presses, 0);
  t.press(797, 300);
  t.release();
  // A press in the middle of the window is on no edge, so the single entry below comes from the
  // press at (797, 300).
  t.press(400, 300);
  t.release();
  EXPECT_EQ(t.requests(), std::vector<std::string>{"resize 13"});
  t.ui.windows()[t.window].maximized = true;
  t.press(3, 3);
  t.release();
  EXPECT_EQ(t.requests(), std::vector<std::string>{});
}

TEST(EdgeResize, TheEdgeCursorFollowsThePointerAndClearsWhenItLeaves) {
  Chrome t;
  t.move(400, 598);
  EXPECT_EQ(t.ui.windows()[t.window].edge_cursor, kEdgeBottom);
  t.move(400, 300);
  // 255 is the cursor value for no edge.
  EXPECT_EQ(t.ui.windows()[t.window].edge_cursor, 255);
  t.move(1, 300);
  EXPECT_EQ(t.ui.windows()[t.window].edge_cursor, kEdgeLeft);
  // An empty position reports that the pointer has left the window; the cursor must reset although
  // no new point was given.
  event::handle_pointer_moved(t.ui, t.window, std::nullopt);
  EXPECT_EQ(t.ui.windows()[t.window].edge_cursor, 255);
}

TEST(WindowButtons, ActionsPostRequestsAndTheGlyphFollowsMaximized) {
  Chrome t;
  const NodeId minimize = t.ui.window_button(t.ui.maximize_glyph(), "Minimize", false);
  const NodeId close = t.ui.window_button(t.ui.maximize_glyph(), "Close", true);
  // Ties the three buttons to this window and names the holder whose child is swapped when the
  // maximized state changes.
  install_window_buttons(t.ui, t.window, minimize, t.button, t.glyph_holder, close);
  EXPECT_EQ(t.ui.classes(close),
            (std::vector<std::string>{"button", "window-button", "no-motion", "window-button-close"}));
  EXPECT_FALSE(t.ui.node(t.button)->focus_traversable);
  EXPECT_EQ(t.ui.node(t.button)->tooltip->show_delay_ms, 1000u);
  EXPECT_EQ(t.ui.node(t.button)->tooltip->hide_delay_ms, 200u);
  t.ui.fire_action(minimize);
  t.ui.fire_action(t.button);
  EXPECT_EQ(t.requests(), (std::vector<std::string>{"min", "max"}));

  // Goes through the setter rather than the field, because the swap of the glyph and of the
  // tooltip text hangs on this call.
  t.ui.set_window_maximized(t.window, true);
  const std::vector<NodeId> glyph = t.ui.children(t.glyph_holder);
  ASSERT_EQ(glyph.size(), 1u);
  EXPECT_EQ(t.ui.node(glyph[0])->type_name, "StackPane");
  const std::vector<NodeId> squares = t.ui.children(glyph[0]);
  // The restore glyph is two squares, the first shifted right by 2 and up by 2, the second marked
  // as the front one. Going back to normal must replace them with a single rectangle, not add to
  // them.
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(t.ui.node(squares[0])->translate_x, 2);
  EXPECT_EQ(t.ui.node(squares[0])->translate_y, -2);
  EXPECT_TRUE(t.ui.has_class(squares[1], "window-glyph-front"));
  const auto& rect = std::get<node::Rectangle>(t.ui.node(squares[1])->kind.get<node::Shape>()->geometry);
  EXPECT_EQ((std::array{rect.width, rect.arc_width, rect.arc_height}), (std::array{8.0, 3.0, 3.0}));
  EXPECT_EQ(*t.ui.node(t.button)->tooltip->text, "Restore");

  t.ui.set_window_maximized(t.window, false);
  ASSERT_EQ(t.ui.children(t.glyph_holder).size(), 1u);
  EXPECT_EQ(t.ui.node(t.ui.children(t.glyph_holder)[0])->type_name, "Rectangle");
  EXPECT_EQ(*t.ui.node(t.button)->tooltip->text, "Maximize");

  t.ui.fire_action(close);
  // Closing takes effect on the window at once, unlike minimize and maximize, which are read from
  // the queue.
  EXPECT_FALSE(t.ui.windows()[t.window].open);
}

// A modal scrim over the window holds everything but the window buttons
// that show; any other cover keeps what lies under it.
TEST(WindowButtons, TheyAnswerAboveAModalScrimOnlyWhereTheyShow) {
  struct Case {
    const char* name;
    const char* cover_class;
    bool bar_shown;
    bool button_answers;
  };
  const Case cases[] = {
      {"a modal scrim", "modal-scrim", true, true},
      {"a modal scrim over a hidden bar", "modal-scrim", false, false},
      {"another cover", "cover", true, false},
  };
  for (const Case& c : cases) {
    Chrome t;
    // Minimise and close are not in the window: they never answer.
    const NodeId minimize = t.ui.window_button(t.ui.maximize_glyph(), "Minimize", false);
    const NodeId close = t.ui.window_button(t.ui.maximize_glyph(), "Close", true);
    install_window_buttons(t.ui, t.window, minimize, t.button, t.glyph_holder, close);
    t.ui.node(t.button)->pick_on_bounds = 1;
    const NodeId cover = t.ui.create({}, "Pane", {c.cover_class}, {});
    t.ui.node(cover)->pick_on_bounds = 1;
    // Inserted at the end of the root's children, the cover comes after the bar and so lies on top
    // of it.
    t.ui.insert_child(t.root, Ui::kEnd, cover);
    t.place(cover, 0, 0, 800, 600);
    t.ui.set_visible(t.bar, c.bar_shown);
    // The point (715, 20) is inside both the button and the cover, so the result tells which of
    // them wins. It may be a descendant of the button, hence the ancestor check.
    const std::optional<NodeId> at_button = event::hit_test(t.ui, t.window, 715, 20);
    ASSERT_TRUE(at_button) << c.name;
    EXPECT_EQ(event::is_ancestor_or_self(t.ui, t.button, *at_button), c.button_answers) << c.name;
    // What answers above the scrim is painted above it.
    EXPECT_EQ(event::title_buttons_over_scrims(t.ui, t.window),
              c.button_answers ? std::vector<NodeId>{t.button} : std::vector<NodeId>{})
        << c.name;
    // This point is in the "no-drag" region of the bar: being in the title bar is not enough to
    // answer through a scrim.
    EXPECT_EQ(event::hit_test(t.ui, t.window, 115, 20), cover) << c.name << ": the page beneath takes nothing";
    EXPECT_EQ(event::hit_test(t.ui, t.window, 5, 300), cover) << c.name;
  }
}

TEST(WindowButtons, ChangingTheTextOfAShownTooltipHidesIt) {
  Chrome t;
  const NodeId tip = t.ui.label(node::kLabel, "Label", {"tooltip"}, "Maximize");
  const std::uint64_t popup = t.ui.show_popup(t.window, tip, {}, 0, 0);
  // Pairs the popup with the node that owns the tooltip. Only a text change on that owner may
  // close it, so the call on the other node must leave the popup open.
  t.ui.pointer().shown_tooltip = std::make_pair(popup, t.button);
  t.ui.set_tooltip_text(t.fixed, "other");  // no tooltip: nothing
  ASSERT_TRUE(t.ui.find_popup(popup));
  t.ui.set_tooltip_text(t.button, "Restore");
  EXPECT_EQ(t.ui.find_popup(popup), nullptr);
  EXPECT_EQ(t.ui.pointer().shown_tooltip, std::nullopt);
  EXPECT_EQ(t.ui.node(t.button)->tooltip->show_delay_ms, 1000u);
}

}  // namespace
}  // namespace dori_ui::ui
