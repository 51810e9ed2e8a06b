#pragma once
// A node shown in a window of its own, laid out, for benchmarks that need
// their nodes on screen.

#include <utility>

#include "dori/ui/ui/ui.hpp"

namespace dori_bench {

inline void show_in_window(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root, double width, double height) {
  dori_ui::ui::Window w;
  w.root = root;
  w.width = width;
  w.height = height;
  ui.windows().push_back(std::move(w));
  ui.layout();
}

}  // namespace dori_bench
