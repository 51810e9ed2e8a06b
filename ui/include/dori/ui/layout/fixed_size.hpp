#pragma once
// A node held at one size: its minimum, preferred and maximum sizes alike.

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::layout {

inline void set_fixed_size(ui::Ui& ui, node::NodeId id, double width, double height) {
  ui.set_min_size(id, width, height);
  ui.set_pref_size(id, width, height);
  ui.set_max_size(id, width, height);
}

}  // namespace dori_ui::layout
