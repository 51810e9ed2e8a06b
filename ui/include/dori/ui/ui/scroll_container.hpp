#pragma once
// The behaviour of a ScrollPane's viewport and content holder: they lay out
// nothing themselves, the ScrollPane places their children.

#include <typeindex>

#include "dori/ui/node/custom.hpp"

namespace dori_ui::ui {

class ScrollContainer final : public node::Custom {
 public:
  std::type_index type_identity() const override { return typeid(ScrollContainer); }
  bool draws_with_time() const override { return false; }  // nothing of its own
  void layout_children(Ui& /*ui*/, node::NodeId /*node*/) override {}
};

}  // namespace dori_ui::ui
