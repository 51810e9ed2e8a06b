#pragma once
// A Ui with one window, for layout tests: build a tree, lay it out through
// the layout pass and read back each node's rectangle.

#include <ostream>

#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {

inline void PrintTo(const Bounds& b, std::ostream* out) {
  *out << "(" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << ")";
}

}  // namespace dori_ui::ui

namespace dori_ui::testing {

// A node's place in its parent and its size.
using Rect = ui::Bounds;

struct Laid {
  ui::Ui ui;

  // Shows `root` in a window of that size and scale and lays it out.
  void show(NodeId root, double width, double height, double scale = 1.0) {
    const std::size_t w = add_window(ui, root, scale);
    ui.windows()[w].width = width;
    ui.windows()[w].height = height;
    ui.layout();
  }

  // A Region that prefers this size.
  NodeId fixed(double width, double height) {
    const NodeId r = ui.region();
    ui.set_pref_size(r, width, height);
    return r;
  }

  Rect at(NodeId id) const {
    const node::Node& n = *ui.node(id);
    return {n.layout_x, n.layout_y, n.width, n.height};
  }

  void set_margin(NodeId id, double all) {
    ui.node(id)->margin = css::Insets{all, all, all, all};
    ui.request_layout(id);
  }
};

}  // namespace dori_ui::testing
