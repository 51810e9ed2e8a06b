#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::render_gate {

namespace {

// The ScrollPane's viewport (the first ".viewport" below it, else itself)
// and the node's rectangle overlap, edges that only touch not counting.
bool inside_viewport(const ui::Ui& ui, node::NodeId scroll_pane, const ui::Bounds& at) {
  const std::vector<node::NodeId> viewports = ui.lookup_all(scroll_pane, ".viewport");
  const ui::Bounds v = ui.bounds_in_window(viewports.empty() ? scroll_pane : viewports.front());
  return v.x < at.x + at.width && at.x < v.x + v.width && v.y < at.y + at.height && at.y < v.y + v.height;
}

}  // namespace

bool node_on_screen(const ui::Ui& ui, node::NodeId node) {
  if (!gate().effective) return false;
  const std::optional<std::size_t> window = ui.window_of(node);
  if (!window) return false;
  const ui::Bounds at = ui.bounds_in_window(node);
  const ui::Window& w = ui.windows()[*window];
  if (at.x + at.width < 0 || at.y > w.height || at.x > w.width || at.y + at.height < 0) return false;
  for (std::optional<node::NodeId> up = node; up;) {
    const node::Node* n = ui.node(*up);
    if (!n || !n->visible) return false;
    const double opacity = n->computed && n->computed->opacity ? *n->computed->opacity : n->opacity;
    if (!(opacity > 0.01)) return false;
    if (*up != node && n->kind.tag() == node::KindTag::ScrollPane && !inside_viewport(ui, *up, at)) return false;
    up = n->parent;
  }
  return true;
}

}  // namespace dori_ui::render_gate
