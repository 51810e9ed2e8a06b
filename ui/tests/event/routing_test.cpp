/*
 * Feeds pointer, wheel and key input into a window and checks which node is hit, which events it
 * gets and in what order, and how the hover state follows. A pointer move does the hit test and
 * records the chain of nodes under the pointer; buttons and the wheel carry no position and act on
 * what the last move left behind. For this reason the tests move first and press afterwards. Boxes
 * are placed by hand, so every coordinate can be worked out from the numbers in the test. The last
 * part covers hit tests for a pointer at rest, which reuse earlier findings and are compared with
 * a whole hit test and with a count of the nodes walked.
 */
#include "dori/ui/event/routing.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/popup.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::event {
namespace {

using namespace std::chrono_literals;
using node::NodeId;

// A 200 x 100 root holding a button at (10, 10) sized 80 x 30 and a sibling
// region at (100, 10); every input event of the button and its parent is logged.
struct Routed {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  NodeId button = ui.button("OK");
  NodeId sibling = ui.region();
  NodeId root = ui.create({}, "Pane", {}, {button, sibling});
  std::size_t window = testing::add_window(ui, root);
  std::vector<std::string> log;

  Routed() {
    place(root, 0, 0, 200, 100);
    place(button, 10, 10, 80, 30);
    place(sibling, 100, 10, 50, 30);
    for (auto type : {EventType::Pressed, EventType::Released, EventType::Clicked, EventType::DragDetected,
                      EventType::Dragged, EventType::Action, EventType::ContextMenuRequested, EventType::Entered,
                      EventType::Exited}) {
      // Only the button is listened to, so an event that goes to the sibling or the root leaves no
      // line in the log.
      ui.add_event_handler(button, type, [this](ui::Ui&, InputEvent& e) {
        std::string line = name(e.type);
        // The count is part of the line, so the second press of a double click reads "pressed2".
        if (e.type == EventType::Pressed || e.type == EventType::Clicked) line += std::to_string(e.click_count);
        if (e.type == EventType::Dragged) line += e.still_since_press ? "(still)" : "(moved)";
        log.push_back(line);
      });
    }
  }
  void place(NodeId n, double x, double y, double w, double h) { testing::place(ui, n, x, y, w, h); }
  static std::string name(EventType t) {
    switch (t) {
      case EventType::Pressed: return "pressed";
      case EventType::Released: return "released";
      case EventType::Clicked: return "clicked";
      case EventType::DragDetected: return "drag-detected";
      case EventType::Dragged: return "dragged";
      case EventType::Action: return "action";
      case EventType::ContextMenuRequested: return "menu";
      case EventType::Entered: return "entered";
      case EventType::Exited: return "exited";
      default: return "?";
    }
  }
  // The node's computed style, changed by `edit`.
  void style(NodeId n, const std::function<void(style::Style&)>& edit) {
    auto s = std::make_shared<style::Style>(*ui.node(n)->computed);
    edit(*s);
    ui.node(n)->computed = std::move(s);
  }
  void move(double x, double y) { handle_pointer_moved(ui, window, std::make_pair(x, y)); }
  // The move has to come first, because handle_pointer_button takes no position.
  void button_at(double x, double y, bool down, MouseButton b = MouseButton::Primary) {
    move(x, y);
    handle_pointer_button(ui, window, b, down, {});
  }
  // The release follows with no move in between, so a click made this way logs no drag events.
  void click(double x, double y) {
    button_at(x, y, true);
    handle_pointer_button(ui, window, MouseButton::Primary, false, {});
  }
  // Searches from the end, because the release, action and click lines come after the press. Gives
  // an empty string when nothing was pressed.
  std::string last_pressed() const {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->starts_with("pressed")) return *it;
    }
    return "";
  }
};

TEST(HitTest, FrontMostChildWinsEdgesIncludedAndTransparentOnesAreSkipped) {
  Routed r;
  // The button spans x 10 to 90 and y 10 to 40, so this is its far corner.
  EXPECT_EQ(hit_test(r.ui, r.window, 90, 40), r.button);  // bottom-right edge included
  // x 95 lies in the gap between the button, which ends at 90, and the sibling, which starts at
  // 100.
  EXPECT_EQ(hit_test(r.ui, r.window, 95, 20), r.root);
  EXPECT_EQ(hit_test(r.ui, 7, 20, 20), std::nullopt);
  // An overlapping later sibling is in front; a mouse-transparent one is not.
  const NodeId overlay = r.ui.region();
  r.ui.insert_child(r.root, ui::Ui::kEnd, overlay);
  r.place(overlay, 0, 0, 200, 100);
  EXPECT_EQ(hit_test(r.ui, r.window, 20, 20), overlay);
  r.ui.node(overlay)->mouse_transparent = true;
  EXPECT_EQ(hit_test(r.ui, r.window, 20, 20), r.button);
  // A zero scale cannot be inverted: neither it nor its children are hit.
  r.ui.node(r.button)->scale_x = 0;
  EXPECT_EQ(hit_test(r.ui, r.window, 20, 20), r.root);
}

TEST(HitTest, ARegionThatPicksOnlyPaintedPartsLetsItsChildrenBeHit) {
  Routed r;
  // The root paints nothing of its own, so the gap at (95, 50) hits no node at all, while the
  // button inside it is still found.
  r.ui.node(r.root)->pick_on_bounds = 0;
  EXPECT_EQ(hit_test(r.ui, r.window, 95, 50), std::nullopt);
  EXPECT_EQ(hit_test(r.ui, r.window, 20, 20), r.button);
}

TEST(HitTest, PopupLayersAreTriedTopmostFirstScrimsIncluded) {
  Routed r;
  popup::PopupOptions modal;
  modal.scrim_classes = std::vector<std::string>{"modal-scrim"};
  const NodeId dialog = r.ui.region();
  r.ui.show_popup(r.window, dialog, modal, 0, 0);
  // The scrim is pushed before its dialog, so it is the first layer and lies behind the dialog but
  // in front of the window's content.
  const NodeId scrim = r.ui.windows()[r.window].layers.front();
  popup::PopupOptions plain;
  const NodeId menu = r.ui.region();
  r.ui.show_popup(r.window, menu, plain, 0, 0);
  // Placed after showing, so that these boxes, and not the positions given by show_popup, decide
  // the hits.
  r.place(scrim, 0, 0, 200, 100);
  r.place(dialog, 100, 50, 80, 40);
  r.place(menu, 150, 0, 40, 60);
  const std::map<std::string, NodeId> names{{"dialog", dialog}, {"scrim", scrim}, {"menu", menu}};
  struct Case {
    double x, y;
    std::string expected;
  };
  // At (160, 55) the dialog (x 100 to 180, y 50 to 90) and the menu (x 150 to 190, y 0 to 60)
  // overlap, and the later one wins. At (160, 80) the menu has already ended.
  const Case cases[] = {
      {120, 60, "dialog"},
      {20, 20, "scrim"},  // beside the dialog, over the button
      {160, 55, "menu"},  // the later popup lies over the dialog
      {160, 80, "dialog"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hit_test(r.ui, r.window, c.x, c.y), names.at(c.expected)) << c.x << "," << c.y;
  }
  // A press beside a modal dialog does not reach the button behind it.
  r.click(20, 20);
  // Not even "entered" is logged: the scrim takes the move as well as the press.
  EXPECT_EQ(r.log, std::vector<std::string>{});
}

TEST(HitTest, ShapesTakeThePointerWhereverAPaintCoversThem) {
  const css::Paint clear = color::Color{0, 0, 0, 0};
  const css::Paint red = color::Color{1, 0, 0, 1};
  struct Case {
    const char* name;
    std::optional<css::Paint> fill, stroke;
    bool inside, on_outline;
  };
  // For a shape, a paint with zero alpha still counts as a paint; only an empty optional, no paint
  // at all, lets the pointer through.
  const Case cases[] = {
      {"opaque fill", red, {}, true, true},
      {"transparent fill", clear, {}, true, true},
      {"transparent stroke", {}, clear, false, true},
      {"neither", {}, {}, false, false},
  };
  for (const Case& c : cases) {
    Routed r;
    const NodeId shape = r.ui.rectangle(40, 40);
    r.ui.insert_child(r.root, ui::Ui::kEnd, shape);
    // Keeps the root from being hit for its bounds alone.
    r.ui.node(r.root)->pick_on_bounds = 0;
    r.place(shape, 150, 50, 40, 40);
    r.style(shape, [&](style::Style& s) {
      s.fill = c.fill;
      s.stroke = c.stroke;
      s.stroke_width = 4;
    });
    const auto at = [&](double x, double y) { return hit_test(r.ui, r.window, x, y) == shape; };
    EXPECT_EQ(at(170, 70), c.inside) << c.name;
    // Half a pixel in from the left edge at 150, within the 4 px stroke. The middle at (170, 70)
    // is 20 px from every edge and out of the stroke's reach, so only a fill can take it.
    EXPECT_EQ(at(150.5, 70), c.on_outline) << c.name;
  }
}

TEST(HitTest, AShapeClipWithoutAPathClipsToItsBox) {
  struct Case {
    const char* geometry;
    double x, y;
    bool hit;
  };
  // The slanted side of the triangle runs from (30, 0) to (0, 30), so a point is inside when x + y
  // is at most 30: (5, 5) gives 10 and hits, (25, 25) gives 50 and misses. Without a usable path
  // only the 30 x 30 box counts.
  const Case cases[] = {
      {"not a path", 15, 15, true},   // inside the clip's 30 x 30 box
      {"not a path", 45, 15, false},  // beyond it
      {"M0 0 H30 L0 30 Z", 5, 5, true},
      {"M0 0 H30 L0 30 Z", 25, 25, false},  // in the box, outside the triangle
  };
  for (const Case& c : cases) {
    Routed r;
    const NodeId clip = r.ui.svg_path(c.geometry);
    r.place(clip, 0, 0, 30, 30);
    r.ui.set_clip(r.button, clip);
    // The case's coordinates are relative to the button, whose corner is at (10, 10); the clip
    // moves with the button. A miss falls through to the root, hence the comparison with the
    // button.
    EXPECT_EQ(hit_test(r.ui, r.window, 10 + c.x, 10 + c.y) == r.button, c.hit) << c.geometry << " " << c.x;
  }
}

TEST(HitTest, PaintedPartsOnlyFollowTheRoundedCornersAndInsetsOfFills) {
  struct Case {
    const char* name;
    css::Paint paint;
    double inset, radius;
    double x, y;
    bool hit;
  };
  const css::Paint blue = color::Color{0, 0, 1, 1};
  // With radius 20 the corner's circle is centred on (20, 20). The point (2, 2) is about 25.5 px
  // away from it and misses, (10, 10) about 14.1 px and hits; (98, 98) mirrors the first one at
  // the opposite corner. An inset of 10 makes the paint start at x 10, so 5 misses and 11 hits.
  // Unlike for shapes, a fully transparent background takes nothing.
  const Case cases[] = {
      {"square corner", blue, 0, 0, 1, 1, true},
      {"beyond a rounded corner", blue, 0, 20, 2, 2, false},
      {"inside a rounded corner", blue, 0, 20, 10, 10, true},
      {"rounded bottom-right", blue, 0, 20, 98, 98, false},
      {"middle", blue, 0, 20, 50, 50, true},
      {"in the inset", blue, 10, 0, 5, 50, false},
      {"past the inset", blue, 10, 0, 11, 50, true},
      {"transparent colour", color::Color{0, 0, 1, 0}, 0, 0, 50, 50, false},
  };
  for (const Case& c : cases) {
    Routed r;
    const NodeId box = r.ui.region();
    r.ui.insert_child(r.root, ui::Ui::kEnd, box);
    r.ui.node(r.root)->pick_on_bounds = 0;
    // Without this the box would be hit anywhere in its bounds and the paint would not matter.
    r.ui.node(box)->pick_on_bounds = 0;
    r.place(box, 0, 0, 100, 100);
    r.style(box, [&](style::Style& s) {
      style::CornerRadii radii;
      radii.corners.fill(value::Dimension{c.radius, value::Unit::Px});
      s.backgrounds = {{c.paint, css::Insets{c.inset, c.inset, c.inset, c.inset}, radii}};
      // No border is left that could take the pointer where the background does not reach.
      s.borders.clear();
    });
    EXPECT_EQ(hit_test(r.ui, r.window, c.x, c.y) == box, c.hit) << c.name;
  }
}

TEST(Routing, APushButtonGetsPressedReleasedActionClickedInThatOrder) {
  Routed r;
  r.click(20, 20);
  // "entered" comes from the move inside click(). The action runs before the click is reported, so
  // a handler for the click sees its effects.
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered", "pressed1", "released", "action", "clicked1"}));
  EXPECT_FALSE(r.ui.node(r.button)->state & node::kPressed);
  EXPECT_TRUE(r.ui.node(r.button)->state & node::kHover);
}

TEST(Routing, DragThresholdIsStrictlyMoreThanFivePixels) {
  struct Case {
    double dx;
    std::vector<std::string> expected;
  };
  // At exactly 5 px the press still counts as still and ends in a click. At 5.01 px the drag is
  // detected before the first "moved" event and the click is lost, but the action still runs,
  // because the release is over the button.
  const Case cases[] = {
      {5.0, {"entered", "pressed1", "dragged(still)", "released", "action", "clicked1"}},
      {5.01, {"entered", "pressed1", "drag-detected", "dragged(moved)", "released", "action"}},
  };
  for (const Case& c : cases) {
    Routed r;
    r.button_at(20, 20, true);
    r.move(20 + c.dx, 20);
    handle_pointer_button(r.ui, r.window, MouseButton::Primary, false, {});
    EXPECT_EQ(r.log, c.expected) << c.dx;
  }
}

TEST(Routing, MultiClicksCountWithin500MsAnd4Pixels) {
  struct Case {
    std::chrono::milliseconds gap;
    double dx;
    std::uint32_t second;
  };
  // Both limits are exclusive: 499 ms and 3.9 px make a double click, while exactly 500 ms or
  // exactly 4 px starts again at one.
  const Case cases[] = {{499ms, 3.9, 2}, {500ms, 0, 1}, {100ms, 4.0, 1}};
  for (const Case& c : cases) {
    Routed r;
    r.click(20, 20);
    r.clock.advance(c.gap);
    r.click(20 + c.dx, 20);
    EXPECT_EQ(r.last_pressed(), "pressed" + std::to_string(c.second)) << c.gap.count() << " " << c.dx;
  }
  Routed r;
  // The clock stands still and the pointer does not move, so the count runs on to three.
  for (int i = 0; i < 3; ++i) r.click(20, 20);
  EXPECT_EQ(r.log.back(), "clicked3");
}

TEST(Routing, ReleaseElsewhereSendsNoClickAndSecondaryAsksForAMenu) {
  Routed r;
  r.button_at(20, 20, true);
  // The move to the sibling is 100 px with the button held, far past the drag threshold. The
  // release still goes to the button that was pressed, but brings neither action nor click.
  r.button_at(120, 20, false);
  EXPECT_EQ(r.log,
            (std::vector<std::string>{"entered", "pressed1", "drag-detected", "dragged(moved)", "exited", "released"}));
  r.log.clear();
  // Puts the next press beyond the multi-click time, so that it counts as one again.
  r.clock.advance(1s);
  r.ui.add_event_handler(r.button, EventType::Pressed, [](ui::Ui&, InputEvent& e) { e.consumed = true; });
  r.button_at(20, 20, true, MouseButton::Secondary);
  // The menu is asked for on the press, without waiting for the release, and even though a handler
  // consumed that press.
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered", "pressed1", "menu"}));
}

TEST(Routing, ButtonsAndTheWheelKeepTheModifiersThatHoverEventsCarry) {
  struct Case {
    const char* name;
    std::function<void(Routed&)> act;
    Modifiers expected;
  };
  // Each case brings in the modifiers by a different kind of input. The last one shows that the
  // latest input wins: the key's Command replaces the wheel's Shift.
  const Case cases[] = {
      {"press", [](Routed& r) { handle_pointer_button(r.ui, r.window, MouseButton::Primary, true, {.control = true}); },
       {.control = true}},
      {"release",
       [](Routed& r) {
         handle_pointer_button(r.ui, r.window, MouseButton::Primary, true, {});
         handle_pointer_button(r.ui, r.window, MouseButton::Primary, false, {.alt = true});
       },
       {.alt = true}},
      {"wheel", [](Routed& r) { handle_scroll(r.ui, r.window, {.shift = true}, false, 0, 40); }, {.shift = true}},
      {"key after wheel",
       [](Routed& r) {
         handle_scroll(r.ui, r.window, {.shift = true}, false, 0, 40);
         handle_key_event(r.ui, r.window, 9, true, {.command = true});
       },
       {.command = true}},
  };
  for (const Case& c : cases) {
    Routed r;
    std::vector<Modifiers> seen;
    // A pointer move has no modifiers of its own, so those seen in these events can only be the
    // stored ones.
    for (auto type : {EventType::Exited, EventType::ExitedTarget, EventType::Entered, EventType::EnteredTarget}) {
      r.ui.add_event_handler(r.sibling, type, [&](ui::Ui&, InputEvent& e) { seen.push_back(e.modifiers); });
      r.ui.add_event_handler(r.button, type, [&](ui::Ui&, InputEvent& e) { seen.push_back(e.modifiers); });
    }
    r.move(20, 20);
    c.act(r);
    EXPECT_EQ(r.ui.modifiers(), c.expected) << c.name;
    seen.clear();
    // Ends a press that the case may have left held, so the next move is a plain hover. It passes
    // the expected modifiers so as not to overwrite the stored ones with others.
    handle_pointer_button(r.ui, r.window, MouseButton::Primary, false, c.expected);
    r.move(120, 20);  // out of the button, into the sibling
    // Exited and ExitedTarget come from the button, Entered and EnteredTarget from the sibling.
    ASSERT_EQ(seen.size(), 4u) << c.name;
    for (const Modifiers& m : seen) EXPECT_EQ(m, c.expected) << c.name;
  }
}

TEST(Routing, TheReleaseEndsThePressAndHoversWhatItHit) {
  struct Case {
    const char* name;
    // Runs while the button is held, the pointer moved 10 px right.
    std::function<void(Routed&, NodeId behind)> meanwhile;
    bool behind_hovered;
  };
  const Case cases[] = {
      // The node behind the removed button is under the pointer at the release.
      {"pressed node removed", [](Routed& r, NodeId) { r.ui.destroy(r.button); }, true},
      // A node that covers the button after the release's hit does not take the hover.
      {"covered while releasing",
       [](Routed& r, NodeId behind) {
         // Runs while the release is being delivered, when the node under the pointer has already
         // been determined. The new order therefore must not change who gets the hover.
         r.ui.add_event_handler(r.button, EventType::Released, [behind](ui::Ui& ui, InputEvent&) {
           ui.set_view_order(behind, 1);  // now painted over the button
         });
       },
       false},
  };
  for (const Case& c : cases) {
    Routed r;
    const NodeId behind = r.ui.region();
    // Index 0 puts it behind the button, which stays the node that is pressed.
    r.ui.insert_child(r.root, 0, behind);
    r.place(behind, 0, 0, 100, 50);
    r.button_at(20, 20, true);
    r.move(30, 20);
    // 10 px is more than the 5 px threshold, so the release has a drag to end.
    ASSERT_TRUE(r.ui.pointer().dragging) << c.name;
    c.meanwhile(r, behind);
    handle_pointer_button(r.ui, r.window, MouseButton::Primary, false, {});
    EXPECT_FALSE(r.ui.pointer().dragging) << c.name;
    EXPECT_EQ(static_cast<bool>(r.ui.node(behind)->state & node::kHover), c.behind_hovered) << c.name;
    // The chain ends with the deepest node hit. The root covers the point in both cases, so the
    // chain is not empty here.
    EXPECT_EQ(r.ui.pointer().under_pointer.back() == behind, c.behind_hovered) << c.name;
  }
}

// The tree changes under a pointer resting on the button: the hover follows
// the node now under it, as a move there would, and only then.
TEST(Routing, HoverFollowsTheTreeChangingUnderAPointerAtRest) {
  struct Case {
    const char* name;
    // Changes the tree; returns the node that ends up under the pointer.
    std::function<std::optional<NodeId>(Routed&)> change;
    std::vector<std::string> log;  // the button's entered and exited
  };
  const auto rebuilt = [](Routed& r) -> std::optional<NodeId> {
    // The new button has another id and no log handler, so a rebuild adds no line to the log; the
    // moved hover shows only in the chain and in the node's state.
    r.ui.destroy(r.button);
    const NodeId again = r.ui.button("OK");
    r.ui.insert_child(r.root, 0, again);
    r.place(again, 10, 10, 80, 30);
    return again;
  };
  const Case cases[] = {
      {"unchanged", [](Routed& r) -> std::optional<NodeId> { return r.button; }, {"entered"}},
      {"rebuilt in its place", rebuilt, {"entered"}},
      {"covered",
       [](Routed& r) -> std::optional<NodeId> {
         const NodeId cover = r.ui.region();
         r.ui.insert_child(r.root, ui::Ui::kEnd, cover);
         r.place(cover, 0, 0, 100, 50);
         return cover;
       },
       {"entered", "exited"}},
      {"moved away",
       [](Routed& r) -> std::optional<NodeId> {
         r.place(r.button, 100, 60, 80, 30);
         return r.root;
       },
       {"entered", "exited"}},
      {"hidden",
       [](Routed& r) -> std::optional<NodeId> {
         r.ui.set_visible(r.button, false);
         return r.root;
       },
       {"entered", "exited"}},
      {"the pointer outside the window",
       [rebuilt](Routed& r) -> std::optional<NodeId> {
         // The pointer leaves before the rebuild. The pass at rest must then hover nothing,
         // although the new button lies where the pointer last was.
         handle_pointer_moved(r.ui, r.window, std::nullopt);
         rebuilt(r);
         return std::nullopt;
       },
       {"entered", "exited"}},
  };
  for (const Case& c : cases) {
    Routed r;
    r.move(20, 20);
    const std::optional<NodeId> under = c.change(r);
    rehover_at_rest(r.ui);
    rehover_at_rest(r.ui);  // a second pass finds nothing new
    EXPECT_EQ(r.log, c.log) << c.name;
    const std::vector<NodeId>& chain = r.ui.pointer().under_pointer;
    EXPECT_EQ(chain.empty() ? std::nullopt : std::optional(chain.back()), under) << c.name;
    if (under) {
      EXPECT_TRUE(r.ui.node(*under)->state & node::kHover) << c.name;
    }
    // The button may have been destroyed, so its state is read only while it is live.
    if (r.ui.live(r.button) && under != r.button) {
      EXPECT_FALSE(r.ui.node(r.button)->state & node::kHover) << c.name;
    }
  }
}

// A column of rows, each holding a button, under a pointer at rest on the
// first row's button: the tests at rest keep what they found below nodes
// whose subtree did not change.
struct Rows {
  ui::Ui ui;
  NodeId column = ui.region();
  NodeId root = ui.create({}, "Pane", {}, {column});
  std::size_t window = testing::add_window(ui, root);
  std::vector<NodeId> rows, buttons;
  std::vector<std::array<NodeId, 3>> dots;  // beside each button

  explicit Rows(int count) {
    // Each row is 200 x 40, so the parents are 40 times the row count high. The pointer at (20,
    // 20) is inside the first button, which spans x 10 to 90 and y 5 to 35.
    testing::place(ui, root, 0, 0, 200, 40.0 * count);
    testing::place(ui, column, 0, 0, 200, 40.0 * count);
    for (int i = 0; i < count; ++i) {
      buttons.push_back(ui.button("OK"));
      dots.push_back({ui.region(), ui.region(), ui.region()});
      // The dots come after the button and so lie in front of it, but start at x 120 and do not
      // cover it. A row makes five nodes with its children, a number the walk counts below rely
      // on.
      rows.push_back(ui.create({}, "Pane", {}, {buttons.back(), dots.back()[0], dots.back()[1], dots.back()[2]}));
      ui.insert_child(column, ui::Ui::kEnd, rows.back());
      testing::place(ui, rows.back(), 0, 40.0 * i, 200, 40);
      testing::place(ui, buttons.back(), 10, 5, 80, 30);
      for (std::size_t d = 0; d < 3; ++d) {
        ui.set_style(dots.back()[d], "-fx-background-color: #808080;");
        testing::place(ui, dots.back()[d], 120 + 25.0 * static_cast<double>(d), 15, 10, 10);
      }
    }
    // The styles set above are worked out before the pointer enters, so the first hit already sees
    // the finished nodes.
    ui.restyle_subtree(root, false);
    handle_pointer_moved(ui, window, std::make_pair(20.0, 20.0));
  }
  std::optional<NodeId> under() const {
    const std::vector<NodeId>& chain = ui.pointer().under_pointer;
    return chain.empty() ? std::nullopt : std::optional(chain.back());
  }
  // The nodes the rest test walks.
  std::uint64_t walked_at_rest() {
    // The counter is a running total that is not tied to this Ui, so only the difference belongs
    // to this pass.
    const std::uint64_t before = hit_test_nodes_walked();
    rehover_at_rest(ui);
    return hit_test_nodes_walked() - before;
  }
};

// Whatever changes below a pointer at rest, after a test at rest kept what
// it found, the hover goes where a whole hit test finds the node now.
TEST(Routing, ATestAtRestSeesWhatChangedBelowWhatItKept) {
  struct Case {
    const char* name;
    std::function<void(Rows&)> change;
    std::function<void(Rows&)> before = [](Rows&) {};  // the tree before the test at rest
  };
  const Case cases[] = {
      {"a node added over the button",
       [](Rows& r) {
         const NodeId cover = r.ui.button("Over");
         r.ui.insert_child(r.rows[0], ui::Ui::kEnd, cover);
         testing::place(r.ui, cover, 0, 0, 100, 40);
         r.ui.restyle_subtree(cover, false);
       }},
      {"the button moved away", [](Rows& r) { r.ui.relocate(r.buttons[0], 120, 5); }},
      {"its row moved away", [](Rows& r) { r.ui.relocate(r.rows[0], 0, 300); }},
      {"its row shifted by a transform", [](Rows& r) { r.ui.set_translate_x(r.rows[0], 150); }},
      {"the button hidden", [](Rows& r) { r.ui.set_visible(r.buttons[0], false); }},
      {"the button made transparent to the pointer",
       [](Rows& r) { r.ui.node(r.buttons[0])->mouse_transparent = true; }},
      {"a dot grown over the pointer", [](Rows& r) {
         // The last dot is the front child of the row; at 100 x 40 it covers the pointer and the
         // button.
         r.ui.relocate(r.dots[0][2], 0, 0);
         r.ui.resize(r.dots[0][2], 100, 40);
       }},
      {"the row clipped short of the pointer", [](Rows& r) { r.ui.set_clip(r.rows[0], r.ui.rectangle(5, 40)); }},
      {"the next row raised over it by its view order", [](Rows& r) { r.ui.set_view_order(r.rows[1], 0); },
       [](Rows& r) {
         // The row is laid over the first one but held behind it: view order -1 counts for more
         // than its later place in the column. The change sets it back to 0, where the later child
         // is in front again.
         r.ui.relocate(r.rows[1], 0, 0);
         r.ui.set_view_order(r.rows[1], -1);
       }},
      {"the button destroyed", [](Rows& r) { r.ui.destroy(r.buttons[0]); }},
  };
  for (const Case& c : cases) {
    Rows r(3);
    c.before(r);
    // This pass keeps what it found, so the one after the change can go wrong by trusting it.
    rehover_at_rest(r.ui);
    ASSERT_EQ(r.under(), r.buttons[0]) << c.name;
    c.change(r);
    rehover_at_rest(r.ui);
    EXPECT_EQ(r.under(), hit_test(r.ui, r.window, 20, 20)) << c.name;
    // Makes sure that the change really moved the hit; otherwise an outdated answer would pass the
    // comparison above.
    EXPECT_NE(r.under(), r.buttons[0]) << c.name;
  }
}

// A test at rest walks into the subtrees that changed since the last one
// and no further: with nothing changed, nothing; with one row repainted,
// the root, the column, its rows and that row's children.
TEST(Routing, ATestAtRestWalksOnlyWhatChanged) {
  Rows r(40);
  const std::uint64_t first = r.walked_at_rest();
  // 2 for the root and the column, and 40 rows of 5 nodes: 202.
  EXPECT_GE(first, 2u + 40u * 5u) << "the first test walks every row with its children";
  EXPECT_EQ(r.walked_at_rest(), 0u) << "nothing changed";
  r.ui.request_paint(r.buttons[30]);
  // 2 + 40 + 4 = 46: every row is looked at, but only the repainted one is entered.
  EXPECT_EQ(r.walked_at_rest(), 2u + 40u + 4u);
  EXPECT_EQ(r.under(), r.buttons[0]);
}

// A change that cannot move what takes the pointer leaves a test at rest
// nothing to walk: a painted canvas given another picture of its size, a
// node that lets the pointer through moved or faded over the pointer, a
// node below a hidden one moved there. A picture of another size, or the
// same node taking the pointer again, is walked, and the hover follows.
TEST(Routing, ATestAtRestWalksNothingWhereNoChangeCanMoveAHit) {
  const auto picture = [](std::uint32_t side, std::uint32_t argb) {
    // One factor is widened to size_t first, so the pixel count is not computed in 32 bits.
    const std::vector<std::uint32_t> pixels(std::size_t{side} * side, argb);
    return *image::Image::from_argb(side, side, pixels);
  };
  struct Case {
    const char* name;
    std::function<void(Rows&, NodeId canvas, NodeId passing, NodeId below_hidden)> change;
    bool walks;
    bool button_hovered;
  };
  const Case cases[] = {
      {"a canvas's picture of the same size",
       [&](Rows& r, NodeId canvas, NodeId, NodeId) {
         // The new picture is 20 x 20 like the old one and the given area covers it whole: the
         // pixels change, the area that can be hit does not.
         r.ui.set_canvas_image_within(canvas, picture(20, 0xFF00FF00u), dori_canvas::gfx::Rect{0, 0, 20, 20});
       },
       false, true},
      {"a node letting the pointer through, moved",
       [](Rows& r, NodeId, NodeId passing, NodeId) { r.ui.set_translate_x(passing, 4); }, false, true},
      {"a node letting the pointer through, faded",
       [](Rows& r, NodeId, NodeId passing, NodeId) { r.ui.set_opacity(passing, 0.5); }, false, true},
      {"a node below a hidden one, moved",
       [](Rows& r, NodeId, NodeId, NodeId below) { r.ui.relocate(below, 0, 0); }, false, true},
      {"a canvas's picture of another size",
       [&](Rows& r, NodeId canvas, NodeId, NodeId) { r.ui.set_canvas_image(canvas, picture(10, 0xFF0000FFu)); },
       true, true},
      {"the node taking the pointer again",
       [](Rows& r, NodeId, NodeId passing, NodeId) {
         // The node lies over the button and in front of it, so once it takes the pointer again
         // the hover must leave the button.
         r.ui.node(passing)->mouse_transparent = false;
         r.ui.request_paint(passing);
       },
       true, false},
  };
  for (const Case& c : cases) {
    Rows r(3);
    node::CanvasData data;
    data.width = 20;
    data.height = 20;
    const NodeId canvas = r.ui.create(node::Kind(std::move(data)), "Canvas", {});
    // The second row starts at y 40, away from the pointer, so a new picture may cause a walk but
    // never moves the hover.
    r.ui.insert_child(r.rows[1], ui::Ui::kEnd, canvas);
    testing::place(r.ui, canvas, 100, 10, 20, 20);
    r.ui.set_canvas_image(canvas, picture(20, 0xFFFF0000u));
    const NodeId passing = r.ui.region();
    r.ui.set_style(passing, "-fx-background-color: #808080;");
    // Covers the button yet lets the pointer through, so the button stays the node hit at the
    // start.
    r.ui.node(passing)->mouse_transparent = true;
    const NodeId below = r.ui.region();
    r.ui.set_style(below, "-fx-background-color: #808080;");
    const NodeId hidden = r.ui.create({}, "Pane", {}, {below});
    r.ui.set_visible(hidden, false);
    for (const NodeId n : {passing, hidden}) r.ui.insert_child(r.rows[0], ui::Ui::kEnd, n);
    testing::place(r.ui, passing, 0, 0, 100, 40);
    testing::place(r.ui, hidden, 0, 0, 100, 40);
    // Starts to the right of the pointer. Moving it to (0, 0) brings it under the pointer, where
    // only its hidden parent keeps it from being hit.
    testing::place(r.ui, below, 100, 0, 50, 40);
    r.ui.windows()[r.window].width = 200;
    // 120 is three rows of 40, so the painting that follows takes in the canvas in the second row.
    r.ui.windows()[r.window].height = 120;
    (void)testing::paint_surface(r.ui, r.window);
    // The first pass uses up the changes made by the set-up. The second one must walk nothing, or
    // a later walk could not be put down to the case's own change.
    r.walked_at_rest();
    ASSERT_EQ(r.walked_at_rest(), 0u) << c.name;
    ASSERT_EQ(r.under(), r.buttons[0]) << c.name;
    c.change(r, canvas, passing, below);
    EXPECT_EQ(r.walked_at_rest() > 0, c.walks) << c.name;
    // Even where nothing was walked, the kept result has to agree with a whole hit test.
    EXPECT_EQ(r.under(), hit_test(r.ui, r.window, 20, 20)) << c.name;
    EXPECT_EQ(r.under() == r.buttons[0], c.button_hovered) << c.name;
  }
}

TEST(Routing, DisabledButtonIsEnteredWithoutHoverAndIgnoresPresses) {
  Routed r;
  r.ui.node(r.button)->disabled = true;
  r.click(20, 20);
  // The disabled button still learns that the pointer came in, but gets no hover bit and no press,
  // release, action or click.
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered"}));
  EXPECT_FALSE(r.ui.node(r.button)->state & node::kHover);
}

TEST(Routing, NoInputBeforeThePointerEntersOrAfterItLeft) {
  Routed r;
  // No move has come yet, so there is no node under the pointer that could take this press.
  handle_pointer_button(r.ui, r.window, MouseButton::Primary, true, {});
  r.move(20, 20);
  // An empty position means that the pointer left the window; the press after it is dropped like
  // the first one.
  handle_pointer_moved(r.ui, r.window, std::nullopt);
  handle_pointer_button(r.ui, r.window, MouseButton::Primary, true, {});
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered", "exited"}));
  EXPECT_TRUE(r.ui.pointer().under_pointer.empty());
}

TEST(Routing, ScrollGoesToTheHitNodeAndShiftMakesItHorizontal) {
  Routed r;
  std::vector<std::pair<double, double>> deltas;
  // Listens on the root, so the scroll sent to the button under the pointer is seen as it bubbles
  // up.
  r.ui.add_event_handler(r.root, EventType::Scroll,
                         [&](ui::Ui&, InputEvent& e) { deltas.emplace_back(e.delta_x, e.delta_y); });
  r.move(20, 20);
  handle_scroll(r.ui, r.window, {}, false, 0, -40);
  handle_scroll(r.ui, r.window, {.shift = true}, false, 0, -40);
  // With Shift the vertical -40 becomes the horizontal delta and the vertical one is 0.
  EXPECT_EQ(deltas, (std::vector<std::pair<double, double>>{{0, -40}, {-40, 0}}));
}

TEST(Routing, TypedTextReachesTheFocusNodeAndKeysFallBackToTheRoot) {
  Routed r;
  std::vector<std::string> seen;
  r.ui.add_event_handler(r.root, EventType::KeyPressed, [&](ui::Ui&, InputEvent& e) {
    // The root's handler sees the key in both cases, directly or bubbling up from the button; only
    // the target tells them apart.
    seen.push_back("key " + std::to_string(e.key) + (e.target == r.root ? " root" : " focus"));
  });
  r.ui.add_event_handler(r.button, EventType::KeyTyped, [&](ui::Ui&, InputEvent& e) { seen.push_back(e.text); });
  handle_key_event(r.ui, r.window, 9, true, {});
  handle_typed_text(r.ui, r.window, "a");  // no focus: dropped
  r.ui.windows()[r.window].system_focus = true;
  r.ui.focus(r.button);
  handle_key_event(r.ui, r.window, 9, true, {});
  // This character takes more than one byte in UTF-8 and has to arrive as one piece of text.
  handle_typed_text(r.ui, r.window, "é");
  EXPECT_EQ(seen, (std::vector<std::string>{"key 9 root", "key 9 focus", "é"}));
}

}  // namespace
}  // namespace dori_ui::event
