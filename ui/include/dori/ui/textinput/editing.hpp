#pragma once
// Editing a text input: points to text indices, line and word bounds,
// caret and selection moves, copy, insertion and replacement through the
// input's filter and undo history, undo and redo, and line moves. Indices
// are byte offsets on character boundaries. Every operation on a stale
// handle or a node of another kind does nothing.

#include <cstdint>
#include <string_view>
#include <utility>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::textinput {

using node::NodeId;

// The undo history keeps this many entries at most.
inline constexpr std::size_t kUndoLimit = 200;

// The text index nearest a node-local point.
std::uint64_t index_at_point(ui::Ui& ui, NodeId input, double x, double y);
// The line around an index: (start, end), line feeds excluded; the whole
// text for a single-line input.
std::pair<std::uint64_t, std::uint64_t> line_bounds(std::string_view text, std::uint64_t index, bool multiline);
// Where a word move from an index lands.
std::uint64_t word_boundary(std::string_view text, std::uint64_t index, bool forward);
// True when some character of the text is not a word character.
bool has_non_word_char(std::string_view text);
// The (anchor, caret) a double click at an index selects.
std::pair<std::uint64_t, std::uint64_t> word_selection(std::string_view text, std::uint64_t index);

void set_caret(ui::Ui& ui, NodeId input, std::uint64_t index, bool extend);
void set_selection(ui::Ui& ui, NodeId input, std::uint64_t anchor, std::uint64_t caret);
void select_all(ui::Ui& ui, NodeId input);
// Puts the selected text on the clipboard; never for a password field.
void copy_selection(ui::Ui& ui, NodeId input);
// Replaces the selection with the text, its line breaks normalised and
// invalid UTF-8 replaced by U+FFFD.
void insert_text(ui::Ui& ui, NodeId input, std::string_view text);
// Replaces [start, end) unless the input is not editable or its filter
// refuses; true when it did.
bool replace_range(ui::Ui& ui, NodeId input, std::uint64_t start, std::uint64_t end, std::string_view inserted);
// Restores the newest entry of the undo (or redo) history.
void undo_redo(ui::Ui& ui, NodeId input, bool undo);
// The caret one line down or up.
void move_line(ui::Ui& ui, NodeId input, bool down, bool extend);

}  // namespace dori_ui::textinput
