// Which node lies under a point of a window.

#include <cmath>
#include <variant>

#include "dori/ui/event/routing.hpp"
#include "dori/ui/paint/shape.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::event {

namespace {

using dori_canvas::gfx::Point;
using node::NodeId;

bool has_paint(const std::optional<css::Paint>& paint) {
  if (!paint) return false;
  const auto* c = std::get_if<color::Color>(&*paint);
  return !c || c->alpha > 0;
}

bool inside_clip(const ui::Ui& ui, NodeId clip, Point p) {
  const node::Node* c = ui.node(clip);
  if (!c) return true;
  if (const std::optional<dori_canvas::gfx::Matrix> inverse = ui.local_transform(clip).inverse()) p = inverse->map(p);
  if (const auto* shape = c->kind.get<node::Shape>()) {
    const std::optional<dori_canvas::gfx::Path> path = paint::shape_path(*shape);
    return path && path->contains(p);
  }
  return p.x >= 0 && p.y >= 0 && p.x < c->width && p.y < c->height;
}

// Only the painted parts of a box: its background fills and border bands.
bool hits_painted_box(const node::Node& n, Point p) {
  if (!n.computed) return false;
  for (const style::BackgroundLayer& layer : n.computed->backgrounds) {
    if (!has_paint(layer.paint)) continue;
    const css::Insets& in = layer.insets;
    if (p.x >= in.left && p.y >= in.top && p.x + 0.01 <= n.width - in.right && p.y + 0.01 <= n.height - in.bottom) {
      return true;
    }
  }
  if (p.x < 0 || p.y < 0 || p.x >= n.width || p.y >= n.height) return false;
  for (const style::BorderLayer& border : n.computed->borders) {
    const css::Insets& w = border.widths;
    if (p.x < w.left || p.y < w.top || p.x >= n.width - w.right || p.y >= n.height - w.bottom) return true;
  }
  return false;
}

bool hits_itself(const ui::Ui& ui, NodeId id, const node::Node& n, Point p) {
  switch (n.kind.tag()) {
    case node::KindTag::Group:
      return false;
    case node::KindTag::Text:
    case node::KindTag::ImageView:
    case node::KindTag::Canvas: {
      const ui::Bounds b = ui.bounds_in_local(id);
      return p.x >= b.x && p.x <= b.x + b.width && p.y >= b.y && p.y <= b.y + b.height;
    }
    case node::KindTag::Shape: {
      const std::optional<dori_canvas::gfx::Path> path = paint::shape_path(*n.kind.get<node::Shape>());
      if (!path || !n.computed) return false;
      if (has_paint(n.computed->fill) && path->contains(p)) return true;
      return has_paint(n.computed->stroke) && path->stroke_contains(p, n.computed->stroke_width);
    }
    default:
      if (n.pick_on_bounds != 0) return p.x >= 0 && p.y >= 0 && p.x <= n.width && p.y <= n.height;
      return hits_painted_box(n, p);
  }
}

}  // namespace

std::optional<NodeId> hit_test_node(const ui::Ui& ui, NodeId id, double x, double y) {
  const node::Node* n = ui.node(id);
  if (!n || !n->visible || n->mouse_transparent) return std::nullopt;
  const std::optional<dori_canvas::gfx::Matrix> inverse = ui.local_transform(id).inverse();
  if (!inverse) return std::nullopt;
  const Point p = inverse->map({x, y});
  if (n->clip && !inside_clip(ui, *n->clip, p)) return std::nullopt;
  std::vector<NodeId> children = n->children;
  const bool ordered = std::any_of(children.begin(), children.end(), [&](NodeId c) {
    const node::Node* child = ui.node(c);
    return child && child->view_order != 0;
  });
  if (ordered) ui::sort_by_paint_order(ui, children);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (std::optional<NodeId> hit = hit_test_node(ui, *it, p.x, p.y)) return hit;
  }
  if (hits_itself(ui, id, *n, p)) return id;
  return std::nullopt;
}

std::optional<NodeId> hit_test(const ui::Ui& ui, std::size_t window, double x, double y) {
  if (window >= ui.windows().size()) return std::nullopt;
  const std::vector<popup::Popup>& popups = ui.popups();
  for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
    if (it->window != window) continue;
    if (std::optional<NodeId> hit = hit_test_node(ui, it->content, x, y)) return hit;
  }
  return hit_test_node(ui, ui.windows()[window].root, x, y);
}

}  // namespace dori_ui::event
