// Built-in input of text fields and areas.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "dori/ui/textinput/keys.hpp"
#include "dori/ui/ui/ui.hpp"
#include "text/chars.hpp"
#include "textinput/builtin.hpp"
#include "textinput/input.hpp"

namespace dori_ui::textinput {

namespace {

using event::EventType;
namespace key = event::key;
namespace chars = text::chars;

// What the behaviour made of an event: a passed one is left to the
// ancestors untouched; the others restart the caret blink.
enum class Outcome { Passed, Unconsumed, Consumed };

// The input as it was when the event arrived.
struct Input {
  NodeId id;
  // A copy, so offsets worked out from it keep their meaning while calls on the Ui change the
  // node's own text.
  std::string text;
  // Byte offsets into text. They are equal when nothing is selected, and the caret may lie on
  // either side of the anchor, hence start() and end().
  std::uint64_t caret = 0;
  std::uint64_t anchor = 0;
  bool multiline = false;
  bool editable = false;

  std::uint64_t start() const { return std::min(caret, anchor); }
  std::uint64_t end() const { return std::max(caret, anchor); }
  std::uint64_t before(std::uint64_t at) const { return at == 0 ? 0 : chars::previous_start(text, at); }
  std::uint64_t after(std::uint64_t at) const {
    std::size_t next = at;
    // chars::next moves its second argument past one whole character; at the end of the text the
    // offset comes back unchanged.
    if (at < text.size()) chars::next(text, next);
    return next;
  }
  std::pair<std::uint64_t, std::uint64_t> line() const { return line_bounds(text, caret, multiline); }
};

LinuxModifiers held_keys(const event::Modifiers& m) { return {m.shift, m.control, m.alt, m.command, false}; }

Outcome press(ui::Ui& ui, const Input& in, const event::InputEvent& e) {
  if (e.button != event::MouseButton::Primary) return Outcome::Unconsumed;
  // The input's own scroll bar took the press already.
  for (const NodeId child : ui.node(in.id)->children) {
    const node::Node* c = ui.node(child);
    if (c && c->kind.get<node::ScrollBarData>() && event::is_ancestor_or_self(ui, child, e.target)) {
      return Outcome::Passed;
    }
  }
  // Where disabled_in_chain holds, the focus stays as it is, yet the press still sets the caret or
  // the selection below.
  if (!event::disabled_in_chain(ui, in.id)) ui.focus(in.id);
  const std::uint64_t at = index_at_point(ui, in.id, e.x, e.y);
  if (e.click_count <= 1) {
    set_caret(ui, in.id, at, e.modifiers.shift);
  } else if (e.click_count == 2) {
    const auto [anchor, caret] = word_selection(in.text, at);
    set_selection(ui, in.id, anchor, caret);
  } else {
    // in.line() would give the line of the caret from before the press, so the bounds are taken at
    // the pressed index instead.
    const auto [start, end] = line_bounds(in.text, at, in.multiline);
    set_selection(ui, in.id, start, end);
  }
  return Outcome::Consumed;
}

// A drag of the press that began on the input extends the selection,
// wherever the pointer goes.
Outcome drag(ui::Ui& ui, const Input& in, const event::InputEvent& e) {
  const std::optional<NodeId> pressed = ui.pointer().pressed;
  if (static_cast<std::uint8_t>(e.button) >= 2 || !pressed || !event::is_ancestor_or_self(ui, in.id, *pressed)) {
    return Outcome::Unconsumed;
  }
  // The last argument extends the selection as a Shift press does: the anchor stays and the caret
  // follows the pointer.
  set_caret(ui, in.id, index_at_point(ui, in.id, e.x, e.y), true);
  return Outcome::Consumed;
}

// Backspace (backward) or Delete: the selection, else a character, a word
// or the line part before the caret.
void erase(ui::Ui& ui, const Input& in, bool backward, const EditModifiers& m) {
  // A selection is erased whole whatever modifiers are held; they matter only for a bare caret.
  if (in.start() < in.end()) {
    replace_range(ui, in.id, in.start(), in.end(), "");
    return;
  }
  std::uint64_t from = in.caret;
  std::uint64_t to = in.caret;
  if (backward) {
    from = m.command ? in.line().first : m.option ? word_boundary(in.text, in.caret, false) : in.before(in.caret);
  } else {
    to = m.option ? word_boundary(in.text, in.caret, true) : in.after(in.caret);
  }
  // Without modifiers, Backspace at offset 0 and Delete at the end of the text leave both ends
  // equal, and nothing is replaced.
  if (from < to) replace_range(ui, in.id, from, to, "");
}

// Left and right: Command to the line's ends, Option by words, else a
// selection collapses to its side or the caret steps one character.
std::uint64_t horizontal_target(const Input& in, bool right, const EditModifiers& m) {
  if (m.command) return right ? in.line().second : in.line().first;
  if (m.option) return word_boundary(in.text, in.caret, right);
  // With 3 to 8 selected, Right returns 8 and Left returns 3 without stepping further. With Shift
  // held the caret itself steps, so the selection can grow or shrink.
  if (in.start() < in.end() && !m.shift) return right ? in.end() : in.start();
  return right ? in.after(in.caret) : in.before(in.caret);
}

Outcome key_press(ui::Ui& ui, const Input& in, const event::InputEvent& e) {
  // The mapping depends on the key as well as on the held keys, so the cases below ask m rather
  // than e.modifiers; Tab alone reads the raw Control state.
  const EditModifiers m = edit_modifiers(e.key, held_keys(e.modifiers));
  const auto move = [&](std::uint64_t to) {
    set_caret(ui, in.id, to, m.shift);
    return Outcome::Consumed;
  };
  const bool shortcut = m.command;
  switch (e.key) {
    case key::kA:
      // Without the shortcut modifier a letter is left alone here; its text is inserted by typed
      // when the KeyTyped event arrives.
      if (!shortcut) return Outcome::Passed;
      select_all(ui, in.id);
      return Outcome::Consumed;
    case key::kC:
      if (!shortcut) return Outcome::Passed;
      copy_selection(ui, in.id);
      return Outcome::Consumed;
    case key::kX:
      if (!shortcut) return Outcome::Passed;
      // The copy has to come first, since it is given only the node and the replacement removes
      // the selected text. With nothing selected, the key is still consumed.
      copy_selection(ui, in.id);
      if (in.start() < in.end()) replace_range(ui, in.id, in.start(), in.end(), "");
      return Outcome::Consumed;
    case key::kV:
      if (!shortcut) return Outcome::Passed;
      if (const std::optional<std::string> pasted = clipboard::get_text(ui.clipboard()))
        insert_text(ui, in.id, *pasted);
      return Outcome::Consumed;
    case key::kZ:
    case key::kY:
      if (!shortcut) return Outcome::Passed;
      // The flag is true only for Z without Shift; Shift+Z and Y both pass false.
      undo_redo(ui, in.id, e.key == key::kZ && !m.shift);
      return Outcome::Consumed;
    case key::kEnter:
      if (in.multiline && in.editable) {
        insert_text(ui, in.id, "\n");
      } else {
        ui.fire_action_event(in.id, e);
      }
      // Enter stays unconsumed even after it inserted a line break or fired the action, so
      // e.consumed is not set here, but the caret blink still restarts.
      return Outcome::Unconsumed;
    case key::kTab:
      if (!in.multiline || e.modifiers.control) return Outcome::Passed;
      insert_text(ui, in.id, "\t");
      return Outcome::Consumed;
    case key::kBackspace:
    case key::kDelete:
      erase(ui, in, e.key == key::kBackspace, m);
      return Outcome::Consumed;
    case key::kLeft:
    case key::kRight:
      return move(horizontal_target(in, e.key == key::kRight, m));
    case key::kUp:
    case key::kDown: {
      if (!in.multiline) return Outcome::Passed;
      const bool down = e.key == key::kDown;
      // The vertical move by one line is left to move_line, which takes the Shift state itself;
      // only the jumps to the text's ends go through move.
      if (m.command) return move(down ? in.text.size() : 0);
      move_line(ui, in.id, down, m.shift);
      return Outcome::Consumed;
    }
    case key::kHome:
    case key::kEnd: {
      const bool end = e.key == key::kEnd;
      // A single-line input treats Home and End as the ends of the whole text; a multiline one
      // does so only with Command.
      if (m.command || !in.multiline) return move(end ? in.text.size() : 0);
      return move(end ? in.line().second : in.line().first);
    }
    default:
      return Outcome::Passed;
  }
}

// C0 controls other than tab and line feed, DEL and the C1 controls.
bool has_control_char(std::string_view text) {
  // The loop has no step of its own because chars::next advances at. A carriage return (0x0D)
  // counts as a control, so typed passes it on.
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = chars::next(text, at);
    if ((c < 0x20 && c != U'\t' && c != U'\n') || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

Outcome typed(ui::Ui& ui, const Input& in, const event::InputEvent& e) {
  if (e.text.empty()) return Outcome::Unconsumed;
  if (has_control_char(e.text)) return Outcome::Passed;
  // Shortcut chords type nothing; AltGr text does.
  if (!types_text(held_keys(e.modifiers))) return Outcome::Unconsumed;
  if (!in.multiline && e.text == "\n") return Outcome::Passed;
  insert_text(ui, in.id, e.text);
  return Outcome::Consumed;
}

}  // namespace

void text_input_behaviour(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  const node::TextInputData* data = input_of(ui, id);
  if (!data) return;
  // Taken before the dispatch, and data is not read again afterwards, so the handlers are free to
  // edit the node.
  const Input in{id, data->text, data->caret, data->anchor, data->multiline, data->editable};
  Outcome outcome = Outcome::Unconsumed;
  switch (e.type) {
    case EventType::Pressed:
      outcome = press(ui, in, e);
      break;
    case EventType::Dragged:
      outcome = drag(ui, in, e);
      break;
    case EventType::KeyPressed:
      outcome = key_press(ui, in, e);
      break;
    case EventType::KeyTyped:
      outcome = typed(ui, in, e);
      break;
    default:
      break;
  }
  // Event types without a case above keep the initial Unconsumed, so they also reach
  // note_caret_activity; only Passed skips it.
  if (outcome == Outcome::Passed) return;
  if (outcome == Outcome::Consumed) e.consumed = true;
  ui.note_caret_activity();
}

}  // namespace dori_ui::textinput
