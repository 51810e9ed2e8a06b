/*
 * Drives key presses, releases and typed text into a window and checks where they end up: at a
 * node's handlers, in a shortcut, in a Tab move or in closing a popup. The steps have a fixed
 * order: a press first goes to the focused node, the open popup or the root, and what happens
 * afterwards depends on whether a handler consumed it. Handlers and shortcuts write to one shared
 * log, so a test can see which of them ran and in which order. Popups are registered by hand, so
 * no pointer or layout is involved.
 */
#include "dori/ui/event/keyboard.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::event {
namespace {

using node::NodeId;

constexpr Key kJ = 10;
constexpr Key kK = 11;
constexpr Modifiers kNone{};
// The flags are positional: shift, control, alt, command.
constexpr Modifiers kShift{true, false, false, false};
constexpr Modifiers kControl{false, true, false, false};
constexpr Modifiers kAlt{false, false, true, false};
constexpr Modifiers kCommand{false, false, false, true};

// root > (a, b, c), all focusable; the key and typed events of listened
// nodes are logged as "<node>:<kind><key or text>".
struct Keyboard {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  NodeId a = field(), b = field(), c = field();
  NodeId root = ui.create({}, "Pane", {}, {a, b, c});
  std::size_t window = testing::add_window(ui, root);
  std::vector<std::string> log;
  std::uint64_t next_handle = 1;

  Keyboard() { ui.windows()[window].system_focus = true; }
  NodeId field() {
    const NodeId n = ui.region();
    ui.node(n)->focus_traversable = true;
    return n;
  }
  void listen(NodeId n, std::string name) {
    for (auto type : {EventType::KeyPressed, EventType::KeyReleased, EventType::KeyTyped}) {
      // The handler holds a copy of the name but a plain pointer to the fixture, so the fixture
      // has to stay in place while its Ui can send events.
      ui.add_event_handler(n, type, [this, name](ui::Ui&, InputEvent& e) {
        if (e.type == EventType::KeyTyped) {
          log.push_back(name + ":typed" + e.text);
        } else {
          log.push_back(name + (e.type == EventType::KeyPressed ? ":down" : ":up") + std::to_string(e.key));
        }
      });
    }
  }
  // A popup holding one focusable field; returns its content.
  NodeId open_popup(bool close_on_escape, NodeId* inner = nullptr, bool takes_keys = true) {
    const NodeId item = field();
    const NodeId content = ui.create({}, "Pane", {}, {item});
    popup::Popup p;
    p.handle = next_handle++;
    p.window = window;
    p.content = content;
    p.options.close_on_escape = close_on_escape;
    // The popup is entered in two lists: popups() carries its options, such as closing on Escape,
    // and the window's layers give its place, the last one pushed being in front.
    ui.popups().push_back(p);
    // Content that lets the pointer through is what marks a tooltip here, so this one flag also
    // decides whether the popup takes keys.
    ui.node(content)->mouse_transparent = !takes_keys;
    ui.windows()[window].layers.push_back(content);
    if (inner) *inner = item;
    return content;
  }
  void press(Key key, Modifiers m = {}) { handle_key_event(ui, window, key, true, m); }
  void shortcut(Modifiers m, Key key, std::string name) {
    ui.add_shortcut({window, m, key, std::make_shared<const std::function<void(ui::Ui&)>>([this, name](ui::Ui&) {
                       log.push_back(name);
                     })});
  }
  std::optional<NodeId> focused() const { return ui.focused_node(window); }
};

TEST(KeyRouting, KeysGoToTheOpenPopupButTypedTextStaysWithTheFocusedField) {
  Keyboard k;
  k.listen(k.a, "a");
  k.listen(k.root, "root");
  k.ui.focus(k.a);
  const NodeId menu = k.open_popup(false);
  k.listen(menu, "menu");
  k.press(key::kDown);
  handle_key_event(k.ui, k.window, key::kDown, false, kNone);
  handle_typed_text(k.ui, k.window, "x");
  // The popup content is not below the root, so its key events never reach the root's handler. The
  // typed text goes to a and then bubbles up to the root.
  EXPECT_EQ(k.log, (std::vector<std::string>{"menu:down59", "menu:up59", "a:typedx", "root:typedx"}));
}

// A tooltip over the window takes no keys: they stay with the focused
// field, or with the popup below the tooltip; Tab does not move into it.
TEST(KeyRouting, ATooltipTakesNoKeys) {
  Keyboard k;
  k.listen(k.a, "a");
  k.ui.focus(k.a);
  NodeId tip_item;
  const NodeId tip = k.open_popup(false, &tip_item, false);
  k.listen(tip, "tip");
  k.press(key::kEscape);
  // The press is delivered to a before the focus moves on, which is why the log below names a for
  // Tab although b ends up focused.
  k.press(key::kTab);
  EXPECT_EQ(k.focused(), k.b) << "Tab walks the window, not the tooltip";
  EXPECT_EQ(k.log, (std::vector<std::string>{"a:down" + std::to_string(key::kEscape), "a:down" + std::to_string(key::kTab)}));

  Keyboard over_menu;
  NodeId item;
  const NodeId menu = over_menu.open_popup(false, &item);
  over_menu.listen(menu, "menu");
  over_menu.open_popup(false, nullptr, false);
  over_menu.press(key::kDown);
  EXPECT_EQ(over_menu.log, std::vector<std::string>{"menu:down" + std::to_string(key::kDown)});
}

TEST(KeyRouting, WithoutAFocusOrWithAStaleOneTheRootGetsKeysAndText) {
  Keyboard k;
  k.listen(k.root, "root");
  k.ui.focus(k.b);
  k.ui.destroy(k.b);
  // Shift is stored by this press, so the last check can tell that the event for the unknown
  // window replaced it.
  k.press(key::kA, kShift);
  handle_typed_text(k.ui, k.window, "A");
  handle_key_event(k.ui, 9, key::kA, true, kNone);  // no such window
  EXPECT_EQ(k.log, (std::vector<std::string>{"root:down1", "root:typedA"}));
  EXPECT_EQ(k.ui.modifiers(), kNone);  // stored even for an unknown window
}

TEST(KeyRouting, TypedTextCarriesTheStoredModifiers) {
  Keyboard k;
  Modifiers seen;
  k.ui.add_event_handler(k.root, EventType::KeyTyped, [&](ui::Ui&, InputEvent& e) { seen = e.modifiers; });
  k.press(key::kA, kShift);
  handle_typed_text(k.ui, k.window, "A");
  EXPECT_EQ(seen, kShift);
}

TEST(Shortcuts, MatchKeyShiftAltAndCommandButNotControlAndRunInOrder) {
  struct Case {
    Modifiers held;
    Key key;
    std::vector<std::string> ran;
  };
  // Two shortcuts ask for Command+K. Holding Control as well, as in the second case, still runs
  // both; holding Shift as well, as in the third, runs neither.
  const Case cases[] = {
      {kCommand, kK, {"first", "second"}},
      {{false, true, false, true}, kK, {"first", "second"}},
      {{true, false, false, true}, kK, {}},
      {kNone, kK, {}},
      {kCommand, kJ, {}},
      {kAlt, key::kTab, {"alt-tab"}},
  };
  for (const Case& c : cases) {
    Keyboard k;
    k.shortcut(kCommand, kK, "first");
    k.shortcut(kCommand, kK, "second");
    k.shortcut(kAlt, key::kTab, "alt-tab");
    // Same keys, but registered for the next window index; its name is in none of the expected
    // lists.
    k.ui.add_shortcut({k.window + 1, kCommand, kK, std::make_shared<const std::function<void(ui::Ui&)>>(
                                                              [&](ui::Ui&) { k.log.push_back("other window"); })});
    k.ui.focus(k.a);
    k.press(c.key, c.held);
    EXPECT_EQ(k.log, c.ran) << static_cast<int>(c.key);
    EXPECT_EQ(k.focused(), k.a);  // Alt+Tab moves no focus
  }
}

TEST(Shortcuts, AnActionMayAddShortcutsAndAConsumedOrReleasedKeyRunsNone) {
  Keyboard k;
  // The action appends a shortcut for the same key while the shortcuts are being run. The single
  // "adding" in the log shows that the new entry waits for the next press, and that growing the
  // list does not upset the run in progress.
  k.ui.add_shortcut({k.window, kNone, key::kF1, std::make_shared<const std::function<void(ui::Ui&)>>([&](ui::Ui& ui) {
                       k.log.push_back("adding");
                       ui.add_shortcut({k.window, kNone, key::kF1, ui.shortcuts().front().action});
                     })});
  k.press(key::kF1);
  EXPECT_EQ(k.log, (std::vector<std::string>{"adding"}));
  k.log.clear();
  handle_key_event(k.ui, k.window, key::kF1, false, kNone);
  EXPECT_TRUE(k.log.empty());
  // Nothing is focused, so F1 goes to the root, and consuming it there comes before the shortcuts
  // are looked at.
  k.ui.add_event_handler(k.root, EventType::KeyPressed, [](ui::Ui&, InputEvent& e) { e.consumed = true; });
  k.press(key::kF1);
  EXPECT_TRUE(k.log.empty());
}

TEST(TabFocus, MovesForwardAndBackWithWrapAndStartsAtTheEnds) {
  struct Case {
    int start;  // -1: no focus; else the index into a, b, c
    Modifiers held;
    int expected;
  };
  // Index 2 going forward wraps to 0, and index 0 with Shift wraps to 2. Control and Command do
  // not change the direction: from 1 both go on to 2.
  const Case cases[] = {
      {-1, kNone, 0}, {-1, kShift, 2}, {0, kNone, 1},     {2, kNone, 0},
      {0, kShift, 2}, {1, kShift, 0},  {1, kControl, 2}, {1, kCommand, 2},
  };
  for (const Case& c : cases) {
    Keyboard k;
    const NodeId fields[] = {k.a, k.b, k.c};
    if (c.start >= 0) k.ui.focus(fields[c.start]);
    k.press(key::kTab, c.held);
    EXPECT_EQ(k.focused(), fields[c.expected]) << c.start << " shift " << c.held.shift;
  }
}

// Tab shows where the focus went (:focus-visible); focus given by a click or
// by code shows no ring, and the node left behind loses its ring.
TEST(TabFocus, TabShowsTheRingAndOtherFocusDoesNot) {
  Keyboard k;
  const auto ring = [&k](NodeId n) { return (k.ui.node(n)->state & node::kFocusVisible) != 0; };
  k.press(key::kTab);
  ASSERT_EQ(k.focused(), k.a);
  EXPECT_TRUE(ring(k.a));
  k.press(key::kTab);
  EXPECT_FALSE(ring(k.a));
  EXPECT_TRUE(ring(k.b));
  // b already has the focus, so nothing moves, yet the ring must go.
  k.ui.focus(k.b);
  EXPECT_FALSE(ring(k.b)) << "a click on the focused node";
  k.ui.focus(k.c);
  EXPECT_FALSE(ring(k.c));
}

TEST(TabFocus, StaysInsideTheLastOpenPopupAndDoesNothingWithoutFocusableNodes) {
  Keyboard k;
  NodeId item;
  k.open_popup(false, &item);
  k.ui.focus(k.a);
  k.press(key::kTab);
  EXPECT_EQ(k.focused(), item);
  // The popup holds a single field, so the next step wraps round to that same field and does not
  // leave for the window.
  k.press(key::kTab);
  EXPECT_EQ(k.focused(), item);
  Keyboard none;
  for (NodeId n : {none.a, none.b, none.c}) none.ui.node(n)->focus_traversable = false;
  none.press(key::kTab);
  EXPECT_EQ(none.focused(), std::nullopt);
}

TEST(EscapeKey, ClosesOnlyTheLaterPopupThatHidesOnEscapeElseRunsTheShortcut) {
  Keyboard k;
  const NodeId first = k.open_popup(true);
  const NodeId second = k.open_popup(true);
  const NodeId keeps = k.open_popup(false);
  k.shortcut(kNone, key::kEscape, "escape shortcut");
  k.press(key::kEscape);
  // The front popup does not close on Escape and is passed over, so the second one goes, then the
  // first. Only the third press, with no such popup left, reaches the shortcut, which is why it is
  // logged once.
  EXPECT_EQ(k.ui.windows()[k.window].layers, (std::vector<NodeId>{first, keeps}));
  EXPECT_TRUE(k.log.empty());
  k.press(key::kEscape);
  EXPECT_EQ(k.ui.windows()[k.window].layers, std::vector<NodeId>{keeps});
  k.press(key::kEscape);
  EXPECT_EQ(k.ui.windows()[k.window].layers, std::vector<NodeId>{keeps});
  EXPECT_EQ(k.log, std::vector<std::string>{"escape shortcut"});
  (void)second;
}

TEST(EscapeKey, AConsumedEscapeClosesNothing) {
  Keyboard k;
  const NodeId popup = k.open_popup(true);
  k.ui.add_event_handler(popup, EventType::KeyPressed, [](ui::Ui&, InputEvent& e) { e.consumed = true; });
  k.press(key::kEscape);
  EXPECT_EQ(k.ui.popups().size(), 1u);
}

}  // namespace
}  // namespace dori_ui::event
