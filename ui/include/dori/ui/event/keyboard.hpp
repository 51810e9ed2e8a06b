#pragma once
// Keys and typed text of one window routed to nodes; after an unconsumed
// key press: Escape closes a popup, shortcuts run, Tab moves the focus.

#include <cstddef>
#include <optional>
#include <string_view>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::event {

// The focus node (else the window root), redirected to the last open popup
// when it lies outside it; a tooltip (a layer the pointer passes through)
// takes no keys.
node::NodeId key_target(const ui::Ui& ui, std::size_t window);
// The window's top layer that takes keys (a dialog or popup), if any.
std::optional<node::NodeId> key_layer(const ui::Ui& ui, std::size_t window);
// One key going down or up.
void handle_key_event(ui::Ui& ui, std::size_t window, Key key, bool pressed, Modifiers modifiers);
// Typed text: to the focus node (else the window root); popups do not redirect it.
void handle_typed_text(ui::Ui& ui, std::size_t window, std::string_view text);
// Tab's step: the focus to the next (or previous) traversable node under
// `root`, wrapping at the ends, and that node shows its focus ring.
void move_focus_within(ui::Ui& ui, std::size_t window, node::NodeId root, bool backwards);

}  // namespace dori_ui::event
