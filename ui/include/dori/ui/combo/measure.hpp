#pragma once
// The size of a ComboBox's arrow button, and the cell that measures its
// popup list.

#include <optional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::combo {

struct ArrowButtonSize {
  double arrow_width = 0;   // rounded up to device pixels
  double button_width = 0;  // the arrow plus the button's side insets
  double button_height = 0;
};

// Expects a live ComboBox whose arrow button has a child.
ArrowButtonSize arrow_button_size(ui::Ui& ui, node::NodeId combo);

// The cell Label of the ComboBox's hidden sizer (its third child, a
// "list-view" holding "virtual-flow", "clipped-container" and "sheet"),
// styled as the popup list's cells are; none when it has no sizer.
std::optional<node::NodeId> sizer_cell(const ui::Ui& ui, node::NodeId combo);

}  // namespace dori_ui::combo
