#include "dori/ui/event/routing.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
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
      ui.add_event_handler(button, type, [this](ui::Ui&, InputEvent& e) {
        std::string line = name(e.type);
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
  void move(double x, double y) { handle_pointer_moved(ui, window, std::make_pair(x, y)); }
  void button_at(double x, double y, bool down, MouseButton b = MouseButton::Primary) {
    move(x, y);
    handle_pointer_button(ui, window, b, down, {});
  }
  void click(double x, double y) {
    button_at(x, y, true);
    handle_pointer_button(ui, window, MouseButton::Primary, false, {});
  }
  std::string last_pressed() const {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->starts_with("pressed")) return *it;
    }
    return "";
  }
};

TEST(HitTest, FrontMostChildWinsEdgesIncludedAndTransparentOnesAreSkipped) {
  Routed r;
  EXPECT_EQ(hit_test(r.ui, r.window, 90, 40), r.button);  // bottom-right edge included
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
  r.ui.node(r.root)->pick_on_bounds = 0;
  EXPECT_EQ(hit_test(r.ui, r.window, 95, 50), std::nullopt);
  EXPECT_EQ(hit_test(r.ui, r.window, 20, 20), r.button);
}

TEST(Routing, APushButtonGetsPressedReleasedActionClickedInThatOrder) {
  Routed r;
  r.click(20, 20);
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered", "pressed1", "released", "action", "clicked1"}));
  EXPECT_FALSE(r.ui.node(r.button)->state & node::kPressed);
  EXPECT_TRUE(r.ui.node(r.button)->state & node::kHover);
}

TEST(Routing, DragThresholdIsStrictlyMoreThanFivePixels) {
  struct Case {
    double dx;
    std::vector<std::string> expected;
  };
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
  const Case cases[] = {{499ms, 3.9, 2}, {500ms, 0, 1}, {100ms, 4.0, 1}};
  for (const Case& c : cases) {
    Routed r;
    r.click(20, 20);
    r.clock.advance(c.gap);
    r.click(20 + c.dx, 20);
    EXPECT_EQ(r.last_pressed(), "pressed" + std::to_string(c.second)) << c.gap.count() << " " << c.dx;
  }
  Routed r;
  for (int i = 0; i < 3; ++i) r.click(20, 20);
  EXPECT_EQ(r.log.back(), "clicked3");
}

TEST(Routing, ReleaseElsewhereSendsNoClickAndSecondaryAsksForAMenu) {
  Routed r;
  r.button_at(20, 20, true);
  r.button_at(120, 20, false);
  EXPECT_EQ(r.log,
            (std::vector<std::string>{"entered", "pressed1", "drag-detected", "dragged(moved)", "exited", "released"}));
  r.log.clear();
  r.clock.advance(1s);
  r.ui.add_event_handler(r.button, EventType::Pressed, [](ui::Ui&, InputEvent& e) { e.consumed = true; });
  r.button_at(20, 20, true, MouseButton::Secondary);
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered", "pressed1", "menu"}));
}

TEST(Routing, DisabledButtonIsEnteredWithoutHoverAndIgnoresPresses) {
  Routed r;
  r.ui.node(r.button)->disabled = true;
  r.click(20, 20);
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered"}));
  EXPECT_FALSE(r.ui.node(r.button)->state & node::kHover);
}

TEST(Routing, NoInputBeforeThePointerEntersOrAfterItLeft) {
  Routed r;
  handle_pointer_button(r.ui, r.window, MouseButton::Primary, true, {});
  r.move(20, 20);
  handle_pointer_moved(r.ui, r.window, std::nullopt);
  handle_pointer_button(r.ui, r.window, MouseButton::Primary, true, {});
  EXPECT_EQ(r.log, (std::vector<std::string>{"entered", "exited"}));
  EXPECT_TRUE(r.ui.pointer().under_pointer.empty());
}

TEST(Routing, ScrollGoesToTheHitNodeAndShiftMakesItHorizontal) {
  Routed r;
  std::vector<std::pair<double, double>> deltas;
  r.ui.add_event_handler(r.root, EventType::Scroll,
                         [&](ui::Ui&, InputEvent& e) { deltas.emplace_back(e.delta_x, e.delta_y); });
  r.move(20, 20);
  handle_scroll(r.ui, r.window, {}, false, 0, -40);
  handle_scroll(r.ui, r.window, {.shift = true}, false, 0, -40);
  EXPECT_EQ(deltas, (std::vector<std::pair<double, double>>{{0, -40}, {-40, 0}}));
}

TEST(Routing, TypedTextReachesTheFocusNodeAndKeysFallBackToTheRoot) {
  Routed r;
  std::vector<std::string> seen;
  r.ui.add_event_handler(r.root, EventType::KeyPressed, [&](ui::Ui&, InputEvent& e) {
    seen.push_back("key " + std::to_string(e.key) + (e.target == r.root ? " root" : " focus"));
  });
  r.ui.add_event_handler(r.button, EventType::KeyTyped, [&](ui::Ui&, InputEvent& e) { seen.push_back(e.text); });
  handle_key_event(r.ui, r.window, 9, true, {});
  handle_typed_text(r.ui, r.window, "a");  // no focus: dropped
  r.ui.windows()[r.window].system_focus = true;
  r.ui.focus(r.button);
  handle_key_event(r.ui, r.window, 9, true, {});
  handle_typed_text(r.ui, r.window, "é");
  EXPECT_EQ(seen, (std::vector<std::string>{"key 9 root", "key 9 focus", "é"}));
}

}  // namespace
}  // namespace dori_ui::event
