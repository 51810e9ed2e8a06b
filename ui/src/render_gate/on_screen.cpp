#include <algorithm>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::render_gate {

namespace {

// The ScrollPane's viewport (its own, else itself) and the node's
// rectangle overlap, edges that only touch not counting. The viewport is
// taken from the pane's record: a search below the pane would walk all of
// its content, for each node asked about.
bool inside_viewport(const ui::Ui& ui, node::NodeId scroll_pane, const ui::Bounds& at) {
  const auto* pane = ui.node(scroll_pane)->kind.get<node::ScrollPaneData>();
  const bool own = pane && ui.live(pane->viewport);
  const ui::Bounds v = ui.bounds_in_window(own ? pane->viewport : scroll_pane);
  return v.x < at.x + at.width && at.x < v.x + v.width && v.y < at.y + at.height && at.y < v.y + v.height;
}

bool contains(const ui::Bounds& outer, const ui::Bounds& inner) {
  return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

double opacity_of(const node::Node& n) { return n.computed && n.computed->opacity ? *n.computed->opacity : n.opacity; }

// A fill of one opaque colour over the whole box, square at its corners.
bool opaque_box(const node::Node& n) {
  if (!n.computed || !(opacity_of(n) >= 1)) return false;
  for (const style::BackgroundLayer& layer : n.computed->backgrounds) {
    const auto* colour = std::get_if<color::Color>(&layer.paint);
    if (!colour || colour->alpha < 1) continue;
    if (layer.insets.top > 0 || layer.insets.right > 0 || layer.insets.bottom > 0 || layer.insets.left > 0) continue;
    const bool square = std::all_of(layer.radii.corners.begin(), layer.radii.corners.end(),
                                    [](const value::Dimension& r) { return r.number == 0; });
    if (square) return true;
  }
  return false;
}

// Whether the node or a node below it that is seen whole hides all of `at`
// with an opaque box; only subtrees that reach over all of it are visited.
bool hides(const ui::Ui& ui, node::NodeId id, const ui::Bounds& at) {
  const node::Node* n = ui.node(id);
  if (!n || !n->visible || !(opacity_of(*n) >= 1) || !contains(ui.bounds_in_window(id), at)) return false;
  if (opaque_box(*n)) return true;
  return std::any_of(n->children.begin(), n->children.end(), [&](node::NodeId c) { return hides(ui, c, at); });
}

// Whether something painted after the node hides it whole: a later sibling
// of it or of one of its ancestors, or a popup layer of its window.
bool covered(const ui::Ui& ui, node::NodeId node, const ui::Bounds& at, const ui::Window& window) {
  for (node::NodeId child = node;;) {
    const node::Node* n = ui.node(child);
    if (!n) return false;
    if (!n->parent) {
      // The window's root or one of its layers: the layers above it.
      const auto own = std::find(window.layers.begin(), window.layers.end(), child);
      const auto above = own == window.layers.end() ? window.layers.begin() : own + 1;
      return std::any_of(above, window.layers.end(), [&](node::NodeId layer) { return hides(ui, layer, at); });
    }
    const node::Node* parent = ui.node(*n->parent);
    if (!parent) return false;
    const auto later = std::find(parent->children.begin(), parent->children.end(), child);
    if (later != parent->children.end() &&
        std::any_of(later + 1, parent->children.end(), [&](node::NodeId s) { return hides(ui, s, at); })) {
      return true;
    }
    child = *n->parent;
  }
}

}  // namespace

bool node_in_view(const ui::Ui& ui, node::NodeId node) {
  const std::optional<std::size_t> window = ui.window_of(node);
  if (!window) return false;
  const ui::Window& w = ui.windows()[*window];
  if (!w.open || w.minimized) return false;
  const ui::Bounds at = ui.bounds_in_window(node);
  if (at.x + at.width < 0 || at.y > w.height || at.x > w.width || at.y + at.height < 0) return false;
  for (std::optional<node::NodeId> up = node; up;) {
    const node::Node* n = ui.node(*up);
    if (!n) return false;
    if (*up != node && n->kind.tag() == node::KindTag::ScrollPane && !inside_viewport(ui, *up, at)) return false;
    up = n->parent;
  }
  return true;
}

bool node_visible(const ui::Ui& ui, node::NodeId node) {
  if (!node_in_view(ui, node)) return false;
  for (std::optional<node::NodeId> up = node; up;) {
    const node::Node* n = ui.node(*up);
    if (!n || !n->visible) return false;
    if (!(opacity_of(*n) > 0.01)) return false;
    up = n->parent;
  }
  return !covered(ui, node, ui.bounds_in_window(node), ui.windows()[*ui.window_of(node)]);
}

bool node_on_screen(const ui::Ui& ui, node::NodeId node) { return gate().effective && node_visible(ui, node); }

}  // namespace dori_ui::render_gate
