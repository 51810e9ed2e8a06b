#pragma once
// What the combo-box-like pickers share: the "dori.comboBase" mark and a
// layout of a field with an arrow button at its right.

#include <optional>

#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::pickers {

using node::NodeId;

// Marks a combo-box-like control: the node property "dori.comboBase".
void mark_combo_base(ui::Ui& ui, NodeId node);
// Whether the node carries the mark, as a node property or as a style
// class of that name (screens may add the class).
bool is_combo_base(const ui::Ui& ui, NodeId node);

// The field takes the content box less the arrow button's preferred width;
// the arrow sits at the right over the full content height. Both heights
// are the field's preferred height plus the insets.
class FieldWithArrow : public node::Custom {
 public:
  FieldWithArrow(NodeId field, NodeId arrow) : field_(field), arrow_(arrow) {}

  bool draws_with_time() const override { return false; }  // nothing of its own
  void layout_children(ui::Ui& ui, NodeId node) override;
  std::optional<double> min_height(ui::Ui& ui, NodeId node, double width) override;
  std::optional<double> pref_height(ui::Ui& ui, NodeId node, double width) override;

 protected:
  NodeId field_;
  NodeId arrow_;
};

}  // namespace dori_ui::pickers
