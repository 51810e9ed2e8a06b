/*
 * Makes change callbacks that show or hide nodes according to another node's visibility, text or
 * focus. They capture node ids and read the current state whenever they fire, so they keep no
 * state of their own. The two follow functions also register them on an input.
 */
#include "dori/launcher/widgets/visibility_handlers.hpp"

#include <string_view>
#include <utility>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::ChangeCallback;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The node's own focused state: it changes before the focus event fires,
// while the window's focus owner is still the old node.
bool focused(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && (n->state & dori_ui::node::kFocused) != 0;
}

}  // namespace

ChangeCallback visibility_mirror(NodeId same, NodeId opposite) {
  return [same, opposite](Ui& ui, NodeId fired) {
    const dori_ui::node::Node* n = ui.node(fired);
    if (!n) return;
    const bool shown = n->visible;
    ui.set_visible(same, shown);
    ui.set_visible(opposite, !shown);
  };
}

ChangeCallback shown_while_filled(std::vector<NodeId> nodes) {
  return [nodes = std::move(nodes)](Ui& ui, NodeId input) {
    const bool filled = !ui.text(input).empty();
    for (const NodeId n : nodes) ui.set_visible(n, filled);
  };
}

ChangeCallback placeholder(NodeId node) {
  // Shown while the input is both unfocused and empty, so it goes on focus, before the first
  // letter.
  return [node](Ui& ui, NodeId input) { ui.set_visible(node, !focused(ui, input) && ui.text(input).empty()); };
}

// Hides but never shows: opening the node again is up to the caller. Text of nothing but spaces
// counts as blank.
ChangeCallback close_when_left_blank(NodeId node) {
  return [node](Ui& ui, NodeId input) {
    if (!focused(ui, input) && dori::unicode_space::is_blank(ui.text(input))) ui.set_visible(node, false);
  };
}

void follow_text(Ui& ui, NodeId input, std::vector<NodeId> nodes) {
  ChangeCallback handler = shown_while_filled(std::move(nodes));
  // Run once by hand, so the nodes match text the input already holds.
  handler(ui, input);
  ui.on(input, dori_ui::event::kTextChanged, std::move(handler));
}

void follow_placeholder(Ui& ui, NodeId input, NodeId node) {
  // Unlike follow_text this does not run the handler at once: the node keeps its visibility until
  // the first focus or text change.
  ChangeCallback handler = placeholder(node);
  ui.on(input, dori_ui::event::kFocusChanged, handler);
  ui.on(input, dori_ui::event::kTextChanged, std::move(handler));
}

}  // namespace dori_launcher::widgets
