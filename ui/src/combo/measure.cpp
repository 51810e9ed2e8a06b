/*
 * Measures a combo box's arrow button and finds a cell of its list, both by fixed child positions
 * in the node tree.
 */
#include "dori/ui/combo/measure.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::combo {

// Nothing is checked here: the combo must exist and its button must have a child, the arrow.
ArrowButtonSize arrow_button_size(ui::Ui& ui, node::NodeId combo) {
  const node::NodeId button = ui.node(combo)->kind.get<node::ComboBoxData>()->arrow_button;
  const node::NodeId arrow = ui.node(button)->children.front();
  const css::Insets in = ui.insets(button);
  ArrowButtonSize out;
  out.arrow_width = ui.snap_to_pixels(combo, ui.compute_size(arrow, 1, 0, -1));
  out.button_width = out.arrow_width + in.left + in.right;
  out.button_height = ui.snap_to_pixels(combo, ui.compute_size(arrow, 1, 1, -1)) + in.top + in.bottom;
  return out;
}

std::optional<node::NodeId> sizer_cell(const ui::Ui& ui, node::NodeId combo) {
  const node::Node* n = ui.node(combo);
  if (!n || !n->kind.get<node::ComboBoxData>()) return std::nullopt;
  // Five steps down: "list-view", "virtual-flow", "clipped-container",
  // "sheet", then the cell.
  std::optional<node::NodeId> at = combo;
  // The first step takes the combo's third child, and the loop then resets the index to take first
  // children. A missing or dead node on the way gives none.
  std::size_t index = 2;
  for (int step = 0; step < 5 && at; ++step, index = 0) {
    n = ui.node(*at);
    at = n && index < n->children.size() && ui.live(n->children[index]) ? std::optional(n->children[index])
                                                                          : std::nullopt;
  }
  return at;
}

}  // namespace dori_ui::combo
