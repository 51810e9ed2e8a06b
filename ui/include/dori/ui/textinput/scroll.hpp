#pragma once
// A text input scrolls its text inside its box: its parts are placed at
// every layout, the caret is kept in view after every layout and edit, and
// a text area drives its own vertical scroll bar.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::textinput {

// The layout of a text input's parts: a text area's content node and
// scroll bar; then the caret is kept in view.
void layout_input(ui::Ui& ui, node::NodeId input);
// Scrolls so that the caret is in view; nothing while the input has no
// width.
void scroll_to_caret(ui::Ui& ui, node::NodeId input);
inline void reveal_caret(ui::Ui& ui, node::NodeId input) { scroll_to_caret(ui, input); }
// Shows, sizes and sets a text area's vertical scroll bar (its last child).
void sync_scroll_bar(ui::Ui& ui, node::NodeId input);
// How far a text area scrolls down: its text and the content padding less
// the height inside its insets, at least 0. The caret, the wheel and the
// bar all stop there. 0 for a stale handle or another kind.
double max_scroll_y(ui::Ui& ui, node::NodeId input);

}  // namespace dori_ui::textinput
