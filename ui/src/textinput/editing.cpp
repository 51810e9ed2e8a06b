/*
 * Moves the caret and selection of a text input, finds word and line bounds, and edits the text
 * with undo and redo. Indices are byte offsets into UTF-8 text and belong on character starts;
 * caret and anchor are the two ends of the selection, in either order, and are equal when nothing
 * is selected. Text from outside is cleaned up by insert_text and goes on to replace_range, which
 * asks the filter, records the old state and stores the new one. Both replace_range and undo_redo
 * finish through after_edit. Points become indices in index_at_point, which move_line also uses.
 */
#include "dori/ui/textinput/editing.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/textinput/model.hpp"
#include "dori/ui/textinput/scroll.hpp"
#include "dori/utf8.hpp"
#include "text/chars.hpp"
#include "textinput/input.hpp"

namespace dori_ui::textinput {

namespace {

namespace chars = text::chars;

// Decoding advances the index it is given, hence the local copy. The position must be the start of
// a character.
char32_t char_at(std::string_view text, std::uint64_t at) {
  std::size_t i = at;
  return chars::next(text, i);
}

// Needs a position above 0; the callers test for that first.
char32_t char_before(std::string_view text, std::uint64_t at) { return char_at(text, chars::previous_start(text, at)); }

bool punctuation(char32_t c) { return !chars::word(c) && !chars::white_space(c); }

// The end of the run of word characters that starts at an index.
std::uint64_t word_end(std::string_view text, std::uint64_t at) {
  while (at < text.size()) {
    std::size_t next = at;
    // The position moves on only after the character has proved to be a word character, so the
    // result is the end of the last one.
    if (!chars::word(chars::next(text, next))) break;
    at = next;
  }
  return at;
}

// Layout, the caret moved into view, the text-changed event, a repaint.
void after_edit(ui::Ui& ui, NodeId id) {
  ui.request_layout(id);
  scroll_to_caret(ui, id);
  // The event follows the new text, caret and scroll position, so that its handlers see the
  // finished edit.
  ui.fire(id, event::kTextChanged);
  ui.request_paint(id);
}

}  // namespace

// The end leaves out the line feed. In "ab\ncd" index 4 gives 3 and 5; a single-line input counts
// as one line whatever it holds.
std::pair<std::uint64_t, std::uint64_t> line_bounds(std::string_view text, std::uint64_t index, bool multiline) {
  if (!multiline) return {0, text.size()};
  index = std::min<std::uint64_t>(index, text.size());
  // The search starts one byte before the index, so a caret just before a line feed stays on the
  // line which that feed ends: index 2 in "ab\ncd" gives 0 and 2. Index 0 is handled apart because
  // the subtraction would wrap.
  const std::size_t before = index == 0 ? std::string_view::npos : text.rfind('\n', index - 1);
  const std::size_t after = text.find('\n', index);
  return {before == std::string_view::npos ? 0 : before + 1, after == std::string_view::npos ? text.size() : after};
}

// Forward passes a word or a single punctuation character, then the white space after it, but
// stops at a line feed. In "foo, bar" the stops from 0 are 3, 5 and 8.
std::uint64_t word_boundary(std::string_view text, std::uint64_t index, bool forward) {
  index = std::min<std::uint64_t>(index, text.size());
  if (forward) {
    std::uint64_t at = word_end(text, index);
    if (at == index && at < text.size() && punctuation(char_at(text, at))) {
      std::size_t next = at;
      chars::next(text, next);
      at = next;
    }
    while (at < text.size()) {
      std::size_t next = at;
      const char32_t c = chars::next(text, next);
      if (c == U'\n' || !chars::white_space(c)) break;
      at = next;
    }
    return at;
  }
  // Backward passes the white space first, then a whole word or one other character. In "foo, bar"
  // the stops from 8 are 5, 3 and 0. A line feed is not skipped as white space but is a step of
  // its own.
  std::uint64_t at = index;
  while (at > 0) {
    const char32_t c = char_before(text, at);
    if (c == U'\n' || !chars::white_space(c)) break;
    at = chars::previous_start(text, at);
  }
  if (at == 0) return 0;
  if (!chars::word(char_before(text, at))) return chars::previous_start(text, at);
  while (at > 0 && chars::word(char_before(text, at))) at = chars::previous_start(text, at);
  return at;
}

bool has_non_word_char(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!chars::word(chars::next(text, at))) return true;
  }
  return false;
}

std::pair<std::uint64_t, std::uint64_t> word_selection(std::string_view text, std::uint64_t index) {
  index = std::min<std::uint64_t>(index, text.size());
  const std::uint64_t start = word_boundary(text, index, false);
  // At the start of a word the step back lands in the word before. In "foo bar" index 4 gives
  // start 0, and the space in "foo " makes the anchor 4; index 5 gives start 4 with only "b"
  // between, so the anchor is 4 again.
  const std::uint64_t anchor = has_non_word_char(text.substr(start, index - start)) ? index : start;
  return {anchor, std::max(anchor, word_end(text, index))};
}

// Searches the displayed text and converts the hit at the end, so it also works for masked input.
// Without a layout or lines the result is 0.
std::uint64_t index_at_point(ui::Ui& ui, NodeId id, double x, double y) {
  const node::TextInputData* input = input_of(ui, id);
  auto laid = layout(ui, id);
  if (!input || !laid) return 0;
  const text::TextLayout& t = *laid->layout;
  if (t.lines.empty()) return 0;
  const double line_step = t.line_advance + t.line_spacing;
  const double row = std::floor((y - laid->origin_y) / line_step);
  // A row above the text becomes the first line and one below it the last. The test for a positive
  // row also keeps a negative number from being cast to an unsigned type.
  const std::size_t index = row > 0 ? std::min(static_cast<std::size_t>(row), t.lines.size() - 1) : 0;
  const text::Line& line = t.lines[index];
  // A click right of a line's text lands at its end: the line excludes its
  // line feed, so the caret stays before it.
  std::uint64_t hit = std::min<std::uint64_t>(line.end, laid->display.size());
  for (const text::Glyph& g : line.glyphs) {
    // The middle of the glyph decides. For a glyph at 10 with advance 8 the middle is 14: a click
    // at 13 lands before it, one at 15 moves on to the next glyph.
    if (x - laid->origin_x < g.x + g.advance * 0.5) {
      hit = g.offset;
      break;
    }
  }
  return text_offset(*input, hit);
}

// Extending leaves the anchor in place, so the selection reaches from there to the new caret. The
// index is stored as given.
void set_caret(ui::Ui& ui, NodeId id, std::uint64_t index, bool extend) {
  node::TextInputData* input = input_of(ui, id);
  if (!input) return;
  input->caret = index;
  if (!extend) input->anchor = index;
  scroll_to_caret(ui, id);
  ui.request_paint(id);
}

// Does not scroll to the caret, unlike set_caret, so selecting everything leaves the view where it
// is.
void set_selection(ui::Ui& ui, NodeId id, std::uint64_t anchor, std::uint64_t caret) {
  node::TextInputData* input = input_of(ui, id);
  if (!input) return;
  input->anchor = anchor;
  input->caret = caret;
  ui.request_paint(id);
}

void select_all(ui::Ui& ui, NodeId id) {
  if (const node::TextInputData* input = input_of(ui, id)) set_selection(ui, id, 0, input->text.size());
}

void copy_selection(ui::Ui& ui, NodeId id) {
  const node::TextInputData* input = input_of(ui, id);
  // Masked text is not copied, and an empty selection leaves the clipboard's content alone.
  if (!input || input->masked || input->caret == input->anchor) return;
  const std::uint64_t start = std::min(input->caret, input->anchor), end = std::max(input->caret, input->anchor);
  clipboard::set_text(ui.clipboard(), std::string_view(input->text).substr(start, end - start));
}

void insert_text(ui::Ui& ui, NodeId id, std::string_view text) {
  const node::TextInputData* input = input_of(ui, id);
  if (!input) return;
  // Text from outside: invalid bytes become U+FFFD, so that no piece of a
  // character joins the text around the caret.
  const std::string valid = dori::utf8::lossy(text);
  std::string normal;
  normal.reserve(valid.size());
  // Line ends become a single line feed in a multiline input and vanish otherwise: "a\r\nb" turns
  // into "a\nb" or "ab". A lone carriage return counts as a line end as well.
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const char c = valid[i];
    if (c != '\r' && c != '\n') {
      normal += c;
    } else if (input->multiline) {
      if (c == '\r' && i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
      normal += '\n';
    }
  }
  // Empty text still goes on when something is selected, as it then deletes the selection.
  if (input->caret == input->anchor && normal.empty()) return;
  replace_range(ui, id, std::min(input->caret, input->anchor), std::max(input->caret, input->anchor), normal);
}

// Returns true only if the edit was made. The range is limited to the text, and a start beyond the
// end is pulled back to it.
bool replace_range(ui::Ui& ui, NodeId id, std::uint64_t start, std::uint64_t end, std::string_view inserted) {
  node::TextInputData* input = input_of(ui, id);
  if (!input || !input->editable) return false;
  end = std::min<std::uint64_t>(end, input->text.size());
  start = std::min(start, end);
  std::string proposed = input->text.substr(0, start);
  proposed += inserted;
  proposed += std::string_view(input->text).substr(end);
  // The filter judges the whole text as it would become, before anything is stored; a refusal
  // leaves text, caret and undo list unchanged.
  if (input->filter && *input->filter && !(*input->filter)(proposed)) return false;
  // The filter may have changed the Ui.
  input = input_of(ui, id);
  if (!input) return false;
  // A text already on top of the undo list is not recorded twice. At the limit the oldest entry
  // makes room.
  if (input->undo.empty() || input->undo.back().text != input->text) {
    if (input->undo.size() >= kUndoLimit) input->undo.erase(input->undo.begin());
    input->undo.push_back({input->text, input->caret});
  }
  // The redo entries continue from a text that this edit has just replaced.
  input->redo.clear();
  input->text = std::move(proposed);
  input->caret = input->anchor = start + inserted.size();
  after_edit(ui, id);
  return true;
}

void undo_redo(ui::Ui& ui, NodeId id, bool undo) {
  node::TextInputData* input = input_of(ui, id);
  if (!input) return;
  // Undo and redo are one operation with the lists swapped: the current text and caret go onto one
  // list, and the newest entry of the other takes their place.
  std::vector<node::TextEdit>& from = undo ? input->undo : input->redo;
  std::vector<node::TextEdit>& to = undo ? input->redo : input->undo;
  if (from.empty()) return;
  node::TextEdit entry = std::move(from.back());
  from.pop_back();
  to.push_back({std::move(input->text), input->caret});
  input->text = std::move(entry.text);
  input->caret = input->anchor = std::min<std::uint64_t>(entry.caret, input->text.size());
  after_edit(ui, id);
}

void move_line(ui::Ui& ui, NodeId id, bool down, bool extend) {
  const node::TextInputData* input = input_of(ui, id);
  auto caret = caret_position(ui, id);
  auto laid = layout(ui, id);
  if (!input || !caret || !laid) return;
  // Aims at the middle of the neighbouring line. With the caret's top at 40 and a height of 20,
  // down aims at 70 and up at 30.
  const double target = down ? caret->top + 1.5 * caret->height : caret->top - 0.5 * caret->height;
  std::uint64_t index = index_at_point(ui, id, caret->x, target);
  // Down from the last line goes to the end of the text, and up from the first line, below, to its
  // start. The hit test alone would stay on the same line.
  if (down && target > laid->origin_y + laid->layout->height) index = input->text.size();
  if (!down && caret->top <= laid->origin_y + 0.5) index = 0;
  set_caret(ui, id, index, extend);
}

}  // namespace dori_ui::textinput
