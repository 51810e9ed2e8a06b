#pragma once
// A live test's window: titled, of a size, placed on the screen.

#include <cstddef>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

inline std::size_t open_window_at(ui::Ui& ui, node::NodeId root, const char* title, double width, double height,
                                  double x, double y) {
  ui::WindowSpec spec;
  spec.title = title;
  spec.width = width;
  spec.height = height;
  const std::size_t index = ui.open_window(spec, root);
  ui.windows()[index].x = x;
  ui.windows()[index].y = y;
  return index;
}

}  // namespace dori_ui::testing
