#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/textinput/model.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::textinput {
namespace {

using namespace std::chrono_literals;
using event::EventType;
using event::Modifiers;
using node::NodeId;
namespace key = event::key;

// Modifiers as the keyboard reports them on Linux.
constexpr Modifiers kPlain{};
constexpr Modifiers kShift{true, false, false, false};
constexpr Modifiers kCtrl{false, true, false, false};
constexpr Modifiers kCtrlShift{true, true, false, false};
constexpr Modifiers kAltGr{false, true, true, false};
constexpr Modifiers kSuper{false, false, false, true};

// A real text field (or area) at (10, 20) in a window, focused, on a fake
// clock, in the embedded Geist at 13 px (lines 17 px high).
struct Editor {
  dori::testsupport::ScopedEnv headless{"DORI_UI_HEADLESS", "1"};
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  NodeId input;
  NodeId pane;
  std::size_t window = 0;
  int text_events = 0;

  explicit Editor(std::string_view text, bool multiline = false)
      : input(ui.text_field(text, multiline, multiline ? "text-area" : "text-field",
                            multiline ? "TextArea" : "TextField")),
        pane(ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {input})) {
    window = ui.open_window({}, pane);
    ui.windows()[window].width = 400;
    ui.windows()[window].height = 300;
    ui.set_font(input, css::Font::make("Geist", 13.0));
    ui.set_pref_size(input, 200, multiline ? 120 : 30);
    ui.relocate(input, 10, 20);
    ui.layout();
    ui.focus(input);
    ui.on(input, event::kTextChanged, [this](ui::Ui&, NodeId) { ++text_events; });
    clock.advance(1s);
  }

  node::TextInputData& data() { return *ui.node(input)->kind.get<node::TextInputData>(); }
  const std::string& text() { return data().text; }
  void select(std::uint64_t anchor, std::uint64_t caret) {
    data().anchor = anchor;
    data().caret = caret;
  }
  std::pair<std::uint64_t, std::uint64_t> selection() { return {data().anchor, data().caret}; }
  // Whether the caret blink restarted since the set-up.
  bool caret_active() { return ui.caret_blink_start() == dori::clock::steady_now(); }

  event::InputEvent dispatch(event::InputEvent e) {
    e.window = window;
    return handle_input(ui, input, std::move(e));
  }
  event::InputEvent key_press(event::Key k, Modifiers m = kPlain) {
    event::InputEvent e;
    e.type = EventType::KeyPressed;
    e.key = k;
    e.modifiers = m;
    return dispatch(std::move(e));
  }
  event::InputEvent type(std::string_view typed, Modifiers m = kPlain) {
    event::InputEvent e;
    e.type = EventType::KeyTyped;
    e.text = std::string(typed);
    e.modifiers = m;
    return dispatch(std::move(e));
  }

  // The window point over the left part of a character of a line, or right
  // of the line's end for an index past its glyphs.
  std::pair<double, double> point_at(std::size_t glyph, std::size_t line = 0) {
    const InputLayout laid = *layout(ui, input);
    const auto& glyphs = laid.layout->lines[line].glyphs;
    const double x = glyph < glyphs.size() ? laid.origin_x + glyphs[glyph].x + 0.1 : 190;
    return {10 + x, 20 + laid.origin_y + 17.0 * static_cast<double>(line) + 5};
  }
  void pointer_to(std::pair<double, double> at) { testing::Pointer{ui, window}.move(at.first, at.second); }
  void button(bool down, Modifiers m = kPlain, event::MouseButton b = event::MouseButton::Primary) {
    testing::Pointer{ui, window}.button(down, b, m);
  }
  void click(std::pair<double, double> at, Modifiers m = kPlain) {
    testing::Pointer{ui, window}.click_at(at.first, at.second, event::MouseButton::Primary, m);
  }
};

using Range = std::pair<std::uint64_t, std::uint64_t>;  // anchor, caret

// One key pressed on an input holding a text and a selection.
struct KeyCase {
  const char* name;
  const char* text;
  bool multiline;
  Range before;
  event::Key key;
  Modifiers mods;
  const char* after;
  Range selected;
  bool consumed;
};

TEST(TextInputKeys, KeyTableMovesSelectsAndEdits) {
  const KeyCase cases[] = {
      {"ctrl+a selects all", "hello", false, {2, 2}, key::kA, kCtrl, "hello", {0, 5}, true},
      {"a alone passes", "hello", false, {2, 2}, key::kA, kPlain, "hello", {2, 2}, false},
      {"super+a is no editing chord", "hello", true, {2, 2}, key::kA, kSuper, "hello", {2, 2}, false},
      {"ctrl+alt is altgr: passes", "hello", false, {2, 2}, key::kA, kAltGr, "hello", {2, 2}, false},
      {"ctrl+x cuts", "hello world", false, {0, 6}, key::kX, kCtrl, "world", {0, 0}, true},
      {"x alone passes", "hello", false, {0, 2}, key::kX, kPlain, "hello", {0, 2}, false},
      {"ctrl+v with an empty clipboard", "ab", false, {1, 1}, key::kV, kCtrl, "ab", {1, 1}, true},
      {"tab in a field passes", "ab", false, {1, 1}, key::kTab, kPlain, "ab", {1, 1}, false},
      {"tab in an area inserts a tab", "ab", true, {1, 1}, key::kTab, kPlain, "a\tb", {2, 2}, true},
      {"ctrl+tab in an area passes", "ab", true, {1, 1}, key::kTab, kCtrl, "ab", {1, 1}, false},
      {"left collapses to the selection start", "hello", false, {1, 4}, key::kLeft, kPlain, "hello", {1, 1}, true},
      {"left steps a character", "a\xC3\xA9", false, {3, 3}, key::kLeft, kPlain, "a\xC3\xA9", {1, 1}, true},
      {"left at 0 stays", "ab", false, {0, 0}, key::kLeft, kPlain, "ab", {0, 0}, true},
      {"shift+left extends", "hello", false, {3, 3}, key::kLeft, kShift, "hello", {3, 2}, true},
      {"ctrl+left is a word move", "hello world", false, {11, 11}, key::kLeft, kCtrl, "hello world", {6, 6}, true},
      {"ctrl+shift+left selects a word",
       "hello world",
       false,
       {11, 11},
       key::kLeft,
       kCtrlShift,
       "hello world",
       {11, 6},
       true},
      {"right collapses to the selection end", "hello", false, {4, 1}, key::kRight, kPlain, "hello", {4, 4}, true},
      {"right steps a character",
       "\xC3\xA9"
       "a",
       false,
       {0, 0},
       key::kRight,
       kPlain,
       "\xC3\xA9"
       "a",
       {2, 2},
       true},
      {"right at the end stays", "ab", false, {2, 2}, key::kRight, kPlain, "ab", {2, 2}, true},
      {"ctrl+right is a word move", "hello world", false, {0, 0}, key::kRight, kCtrl, "hello world", {6, 6}, true},
      {"up in a field passes", "ab", false, {1, 1}, key::kUp, kPlain, "ab", {1, 1}, false},
      {"down in a field passes", "ab", false, {1, 1}, key::kDown, kCtrl, "ab", {1, 1}, false},
      {"up in an area moves a line", "ab\ncd", true, {4, 4}, key::kUp, kPlain, "ab\ncd", {1, 1}, true},
      {"shift+down in an area extends", "ab\ncd", true, {1, 1}, key::kDown, kShift, "ab\ncd", {1, 4}, true},
      {"ctrl+up in an area goes to 0", "ab\ncd", true, {4, 4}, key::kUp, kCtrl, "ab\ncd", {0, 0}, true},
      {"ctrl+shift+down selects to the end", "ab\ncd", true, {1, 1}, key::kDown, kCtrlShift, "ab\ncd", {1, 5}, true},
      {"home in a field", "ab\ncd", false, {3, 3}, key::kHome, kPlain, "ab\ncd", {0, 0}, true},
      {"end in a field", "abc", false, {1, 1}, key::kEnd, kPlain, "abc", {3, 3}, true},
      {"home in an area: the line start", "ab\ncd\nef", true, {4, 4}, key::kHome, kPlain, "ab\ncd\nef", {3, 3}, true},
      {"end in an area: before the line feed",
       "ab\ncd\nef",
       true,
       {3, 3},
       key::kEnd,
       kPlain,
       "ab\ncd\nef",
       {5, 5},
       true},
      {"shift+home in an area", "ab\ncd\nef", true, {4, 4}, key::kHome, kShift, "ab\ncd\nef", {4, 3}, true},
      {"ctrl+home in an area", "ab\ncd\nef", true, {4, 4}, key::kHome, kCtrl, "ab\ncd\nef", {0, 0}, true},
      {"ctrl+end in an area", "ab\ncd\nef", true, {4, 4}, key::kEnd, kCtrl, "ab\ncd\nef", {8, 8}, true},
      {"escape passes", "ab", false, {1, 1}, key::kEscape, kPlain, "ab", {1, 1}, false},
      {"space passes", "ab", true, {1, 1}, key::kSpace, kPlain, "ab", {1, 1}, false},
      {"page down passes", "ab", true, {1, 1}, key::kPageDown, kPlain, "ab", {1, 1}, false},
      {"a digit passes", "ab", false, {1, 1}, key::kDigit0, kCtrl, "ab", {1, 1}, false},
      {"f1 passes", "ab", false, {1, 1}, key::kF1, kPlain, "ab", {1, 1}, false},
      {"another letter passes", "ab", false, {1, 1}, key::kB, kCtrl, "ab", {1, 1}, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed(c.text, c.multiline);
    ed.select(c.before.first, c.before.second);
    const event::InputEvent out = ed.key_press(c.key, c.mods);
    EXPECT_EQ(ed.text(), c.after);
    EXPECT_EQ(ed.selection(), c.selected);
    EXPECT_EQ(out.consumed, c.consumed);
    // Keys that pass leave the caret blinking as it was.
    EXPECT_EQ(ed.caret_active(), c.consumed);
  }
}

TEST(TextInputKeys, Deletion) {
  const KeyCase cases[] = {
      {"backspace deletes the selection", "hello", false, {4, 1}, key::kBackspace, kPlain, "ho", {1, 1}, true},
      {"delete deletes the selection", "hello", false, {1, 4}, key::kDelete, kCtrl, "ho", {1, 1}, true},
      {"backspace at 0", "ab", false, {0, 0}, key::kBackspace, kPlain, "ab", {0, 0}, true},
      {"delete at the end", "ab", false, {2, 2}, key::kDelete, kPlain, "ab", {2, 2}, true},
      {"backspace: one character", "a\xC3\xA9z", false, {3, 3}, key::kBackspace, kPlain, "az", {1, 1}, true},
      {"delete: one character", "a\xC3\xA9z", false, {1, 1}, key::kDelete, kPlain, "az", {1, 1}, true},
      {"ctrl+backspace: the word before",
       "hello world",
       false,
       {11, 11},
       key::kBackspace,
       kCtrl,
       "hello ",
       {6, 6},
       true},
      {"ctrl+delete: to the next word", "hello world", false, {0, 0}, key::kDelete, kCtrl, "world", {0, 0}, true},
      {"ctrl+backspace at a line start joins the lines",
       "ab\ncd",
       true,
       {3, 3},
       key::kBackspace,
       kCtrl,
       "abcd",
       {2, 2},
       true},
      {"backspace over a line feed", "ab\ncd", true, {3, 3}, key::kBackspace, kShift, "abcd", {2, 2}, true},
      {"ctrl+delete before a line feed", "ab\ncd", true, {2, 2}, key::kDelete, kCtrl, "ab\ncd", {2, 2}, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed(c.text, c.multiline);
    ed.select(c.before.first, c.before.second);
    EXPECT_EQ(ed.key_press(c.key, c.mods).consumed, c.consumed);
    EXPECT_EQ(ed.text(), c.after);
    EXPECT_EQ(ed.selection(), c.selected);
    const bool changed = ed.text() != c.text;
    EXPECT_EQ(ed.text_events, changed ? 1 : 0);
    EXPECT_EQ(ed.data().undo.size(),
              changed ? 1u : 0u);  // a deletion of nothing leaves no undo step
    EXPECT_TRUE(ed.caret_active());
  }
}

TEST(TextInputKeys, ClipboardChords) {
  Editor ed("hello world");
  ed.select(0, 5);
  EXPECT_TRUE(ed.key_press(key::kC, kCtrl).consumed);
  EXPECT_EQ(clipboard::get_text(ed.ui.clipboard()), "hello");
  EXPECT_EQ(ed.text(), "hello world");

  clipboard::set_text(ed.ui.clipboard(), "a\r\nb\rc");
  ed.select(11, 11);
  EXPECT_TRUE(ed.key_press(key::kV, kCtrl).consumed);
  EXPECT_EQ(ed.text(), "hello worldabc");  // a field drops the line breaks

  Editor area("", true);
  clipboard::set_text(area.ui.clipboard(), "a\r\nb\rc");
  area.key_press(key::kV, kCtrl);
  EXPECT_EQ(area.text(), "a\nb\nc");

  // A password field deletes on a cut without copying.
  Editor password("secret");
  password.data().masked = true;
  clipboard::set_text(password.ui.clipboard(), "kept");
  password.select(0, 3);
  EXPECT_TRUE(password.key_press(key::kC, kCtrl).consumed);
  EXPECT_TRUE(password.key_press(key::kX, kCtrl).consumed);
  EXPECT_EQ(password.text(), "ret");
  EXPECT_EQ(clipboard::get_text(password.ui.clipboard()), "kept");
}

// Invalid UTF-8 from outside, pasted, typed or committed, enters as
// U+FFFD: the pieces cannot join into a character around the caret.
TEST(TextInputKeys, InvalidBytesEnterAsReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  Editor ed("");
  clipboard::set_text(ed.ui.clipboard(), "\xAC");
  ed.key_press(key::kV, kCtrl);
  ed.key_press(key::kHome);
  clipboard::set_text(ed.ui.clipboard(), "\xE2\x82");  // with the byte after the caret, a whole character
  ed.key_press(key::kV, kCtrl);
  EXPECT_EQ(ed.text(), replacement + replacement);
  EXPECT_EQ(ed.selection(), Range(3, 3));
  ed.type("a\xFF");
  EXPECT_EQ(ed.text(), replacement + "a" + replacement + replacement);
  EXPECT_EQ(ed.selection(), Range(7, 7));
}

TEST(TextInputKeys, UndoAndRedoChords) {
  Editor ed("");
  EXPECT_TRUE(ed.key_press(key::kZ, kCtrl).consumed);  // an empty history: nothing, still consumed
  EXPECT_EQ(ed.text_events, 0);
  ed.type("a");
  ed.type("b");
  EXPECT_TRUE(ed.key_press(key::kZ, kCtrl).consumed);
  EXPECT_EQ(ed.text(), "a");
  EXPECT_TRUE(ed.key_press(key::kZ, kCtrlShift).consumed);
  EXPECT_EQ(ed.text(), "ab");
  ed.key_press(key::kZ, kCtrl);
  EXPECT_TRUE(ed.key_press(key::kY, kCtrl).consumed);
  EXPECT_EQ(ed.text(), "ab");
  EXPECT_FALSE(ed.key_press(key::kZ, kPlain).consumed);
  EXPECT_EQ(ed.text(), "ab");
}

TEST(TextInputKeys, TypedText) {
  struct Case {
    const char* name;
    const char* text;
    bool multiline;
    const char* typed;
    Modifiers mods;
    const char* after;
    bool consumed;
    bool caret_active;
  };
  const Case cases[] = {
      {"a letter", "ab", false, "x", kPlain, "abx", true, true},
      {"shifted text", "ab", false, "X", kShift, "abX", true, true},
      {"a tab in a field", "ab", false, "\t", kPlain, "ab\t", true, true},
      {"text beyond ASCII", "ab", false, "\xE2\x82\xAC", kPlain, "ab\xE2\x82\xAC", true, true},
      {"altgr text (ctrl+alt)", "ab", false, "\xE2\x82\xAC", kAltGr, "ab\xE2\x82\xAC", true, true},
      {"nothing", "ab", false, "", kPlain, "ab", false, true},
      {"with ctrl held", "ab", false, "x", kCtrl, "ab", false, true},
      {"with super held", "ab", true, "x", kSuper, "ab", false, true},
      {"a C0 control", "ab", false, "x\x01", kPlain, "ab", false, false},
      {"delete", "ab", false, "\x7F", kPlain, "ab", false, false},
      {"a C1 control", "ab", true, "x\xC2\x85", kPlain, "ab", false, false},
      {"a carriage return", "ab", true, "\r", kPlain, "ab", false, false},
      {"a line feed in a field", "ab", false, "\n", kPlain, "ab", false, false},
      {"a line feed in an area", "ab", true, "\n", kPlain, "ab\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed(c.text, c.multiline);
    const event::InputEvent out = ed.type(c.typed, c.mods);
    EXPECT_EQ(ed.text(), c.after);
    EXPECT_EQ(out.consumed, c.consumed);
    EXPECT_EQ(ed.caret_active(), c.caret_active);
  }
}

TEST(TextInputKeys, TypingReplacesTheSelectionAndRespectsNonEditableInputs) {
  Editor ed("hello");
  ed.select(5, 1);
  ed.type("i");
  EXPECT_EQ(ed.text(), "hi");
  EXPECT_EQ(ed.selection(), Range(2, 2));

  Editor fixed("ab", true);
  fixed.data().editable = false;
  int actions = 0;
  fixed.ui.add_event_handler(fixed.input, EventType::Action, [&](ui::Ui&, event::InputEvent&) { ++actions; });
  EXPECT_TRUE(fixed.type("x").consumed);
  EXPECT_TRUE(fixed.key_press(key::kTab).consumed);  // consumed even when nothing can be inserted
  EXPECT_FALSE(fixed.key_press(key::kEnter).consumed);
  EXPECT_EQ(fixed.text(), "ab");
  EXPECT_EQ(actions, 1);  // a read-only area acts on Enter
}

// Enter, Tab and capture handlers through the window's key routing.
TEST(TextInputKeys, EnterTabAndCaptureThroughTheWindow) {
  Editor ed("ab");
  int field_actions = 0;
  int pane_actions = 0;
  int shortcuts = 0;
  ed.ui.add_event_handler(ed.input, EventType::Action, [&](ui::Ui&, event::InputEvent& e) {
    ++field_actions;
    EXPECT_EQ(e.target, ed.input);
  });
  ed.ui.add_event_handler(
      ed.input, EventType::Action, [&](ui::Ui&, event::InputEvent&) { ++field_actions; }, true);
  ed.ui.add_event_handler(ed.pane, EventType::Action, [&](ui::Ui&, event::InputEvent&) { ++pane_actions; });
  ed.ui.add_shortcut({ed.window, {}, key::kEnter, std::make_shared<const std::function<void(ui::Ui&)>>([&](ui::Ui&) {
                        ++shortcuts;
                      })});
  event::handle_key_event(ed.ui, ed.window, key::kEnter, true, kPlain);
  EXPECT_EQ(field_actions, 2);  // the field's own handlers, filters included
  EXPECT_EQ(pane_actions, 0);
  EXPECT_EQ(shortcuts, 1);  // Enter stays unconsumed
  EXPECT_TRUE(ed.caret_active());

  // An area takes Enter as a line feed; the window's shortcut still runs.
  Editor area("ab", true);
  int area_shortcuts = 0;
  area.ui.add_shortcut(
      {area.window, {}, key::kEnter, std::make_shared<const std::function<void(ui::Ui&)>>([&](ui::Ui&) {
         ++area_shortcuts;
       })});
  event::handle_key_event(area.ui, area.window, key::kEnter, true, kPlain);
  EXPECT_EQ(area.text(), "ab\n");
  EXPECT_EQ(area_shortcuts, 1);

  // Tab leaves a field for the next input; an area keeps it unless Ctrl is
  // held.
  const NodeId next = area.ui.text_field("", false, "text-field", "TextField");
  area.ui.insert_child(area.pane, ui::Ui::kEnd, next);
  area.ui.layout();
  event::handle_key_event(area.ui, area.window, key::kTab, true, kPlain);
  EXPECT_EQ(area.text(), "ab\n\t");
  EXPECT_EQ(area.ui.focused_node(area.window), area.input);
  event::handle_key_event(area.ui, area.window, key::kTab, true, kCtrl);
  EXPECT_EQ(area.ui.focused_node(area.window), next);
  event::handle_key_event(area.ui, area.window, key::kTab, true, kPlain);
  EXPECT_EQ(area.ui.focused_node(area.window), area.input);

  // A capture handler of an ancestor that consumes a key keeps it from the
  // field.
  ed.ui.add_event_handler(
      ed.pane, EventType::KeyPressed, [](ui::Ui&, event::InputEvent& e) { e.consumed = e.key == key::kBackspace; },
      true);
  event::handle_key_event(ed.ui, ed.window, key::kBackspace, true, kPlain);
  EXPECT_EQ(ed.text(), "ab");
  event::handle_key_event(ed.ui, ed.window, key::kLeft, true, kPlain);
  EXPECT_EQ(ed.selection(), Range(1, 1));
}

TEST(TextInputPointer, ClicksPlaceTheCaretAndSelectByCount) {
  Editor ed("say hello now");
  ed.ui.focus(ed.pane);
  ed.click(ed.point_at(5));
  EXPECT_EQ(ed.ui.focused_node(ed.window), ed.input);
  EXPECT_EQ(ed.selection(), Range(5, 5));
  EXPECT_TRUE(ed.caret_active());
  ed.clock.advance(1s);
  const std::pair<double, double> at = ed.point_at(6);
  ed.click(at);
  ed.click(at);  // the second press: the word
  EXPECT_EQ(ed.selection(), Range(4, 9));
  ed.click(at);  // the third: the whole text of a field
  EXPECT_EQ(ed.selection(), Range(0, 13));

  ed.clock.advance(1s);
  ed.click(ed.point_at(2));
  ed.clock.advance(1s);
  ed.click(ed.point_at(11), kShift);
  EXPECT_EQ(ed.selection(), Range(2, 11));

  // Another button moves nothing.
  ed.clock.advance(1s);
  ed.pointer_to(ed.point_at(0));
  ed.button(true, kPlain, event::MouseButton::Secondary);
  ed.button(false, kPlain, event::MouseButton::Secondary);
  EXPECT_EQ(ed.selection(), Range(2, 11));

  Editor area("ab\ncd\nef", true);
  for (int i = 0; i < 3; ++i) area.click(area.point_at(1, 1));
  EXPECT_EQ(area.selection(), Range(3, 5));  // the line without its line feed
}

TEST(TextInputPointer, ADisabledInputTakesNoFocus) {
  Editor ed("abc");
  ed.ui.focus(ed.pane);
  ed.ui.node(ed.pane)->disabled = true;
  event::InputEvent press;
  press.type = EventType::Pressed;
  press.button = event::MouseButton::Primary;
  press.click_count = 1;
  std::tie(press.scene_x, press.scene_y) = ed.point_at(1);
  EXPECT_TRUE(ed.dispatch(press).consumed);
  EXPECT_EQ(ed.ui.focused_node(ed.window), ed.pane);
  EXPECT_EQ(ed.selection(), Range(1, 1));
}

TEST(TextInputPointer, DraggingOutsideKeepsExtendingTheSelection) {
  Editor ed("hello world");
  ed.pointer_to(ed.point_at(2));
  ed.button(true);
  ed.pointer_to(ed.point_at(4));
  EXPECT_EQ(ed.selection(), Range(2, 4));
  ed.pointer_to({400, 25});  // right of the field, outside it
  EXPECT_EQ(ed.selection(), Range(2, 11));
  ed.pointer_to({-50, 25});
  EXPECT_EQ(ed.selection(), Range(2, 0));
  ed.button(false);
  ed.pointer_to(ed.point_at(6));  // no button: no selection change
  EXPECT_EQ(ed.selection(), Range(2, 0));
}

}  // namespace
}  // namespace dori_ui::textinput
