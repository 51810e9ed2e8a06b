/*
 * Marks nodes as combo boxes and lays out a field with an arrow to its right. The arrow gets its
 * preferred width, the field the rest, and the height follows the field alone.
 */
#include "dori/ui/pickers/combo_base.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::pickers {

namespace {
constexpr const char* kComboBase = "dori.comboBase";
}  // namespace

void mark_combo_base(ui::Ui& ui, NodeId node) { ui.set_property(node, kComboBase, true); }

// A node counts when mark_combo_base set the property or when it carries the same string as a
// style class.
bool is_combo_base(const ui::Ui& ui, NodeId node) {
  return ui.has_property(node, kComboBase) || ui.has_class(node, kComboBase);
}

void FieldWithArrow::layout_children(ui::Ui& ui, NodeId node) {
  const node::Node* n = ui.node(node);
  if (!n) return;
  const css::Insets in = ui.insets(node);
  const double width = n->width - in.left - in.right;
  const double height = n->height - in.top - in.bottom;
  const double arrow = ui.compute_size(arrow_, 1, 0, -1);
  // With 100 inside the insets and an arrow of 20, the field is 80 wide and the arrow starts 80
  // after the left inset.
  ui.resize(field_, width - arrow, height);
  ui.relocate(field_, in.left, in.top);
  ui.resize(arrow_, arrow, height);
  ui.relocate(arrow_, in.left + width - arrow, in.top);
}

std::optional<double> FieldWithArrow::min_height(ui::Ui& ui, NodeId node, double width) {
  return pref_height(ui, node, width);
}

std::optional<double> FieldWithArrow::pref_height(ui::Ui& ui, NodeId node, double width) {
  const css::Insets in = ui.insets(node);
  return in.top + ui.compute_size(field_, 1, 1, width) + in.bottom;
}

}  // namespace dori_ui::pickers
