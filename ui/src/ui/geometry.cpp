// Insets, transforms and bounds in window coordinates, and the geometry
// setters that place and size nodes.

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/bare_box.hpp"

namespace dori_ui::ui {

using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Point;
using dori_canvas::gfx::Rect;

namespace {

// NaN differs from everything, itself included, so setting NaN counts as a change each time; 0 and
// -0 count as equal.
bool differs(double a, double b) { return !(a == b); }

}  // namespace

// Each side takes the deepest reach of any layer, not their sum, and never less than 0. With a
// width of 4 and an inset of 1, a centered stroke reaches 3, an inside one 5 and any other 1.
css::Insets Ui::border_insets(const std::vector<style::BorderLayer>& borders) {
  css::Insets out;
  auto side = [](double& result, double width, double inset, style::StrokePlacement placement) {
    double v = inset;
    if (placement == style::StrokePlacement::Centered) v += width / 2;
    if (placement == style::StrokePlacement::Inside) v += width;
    result = std::max(result, std::max(v, 0.0));
  };
  for (const style::BorderLayer& b : borders) {
    side(out.top, b.widths.top, b.insets.top, b.placement);
    side(out.right, b.widths.right, b.insets.right, b.placement);
    side(out.bottom, b.widths.bottom, b.insets.bottom, b.placement);
    side(out.left, b.widths.left, b.insets.left, b.placement);
  }
  return out;
}

css::Insets Ui::insets(NodeId id) const {
  const node::Node* n = node(id);
  if (!n) return {};
  const css::Insets border = border_insets(n->computed->borders);
  const css::Insets& pad = n->computed->padding;
  css::Insets out{border.top + pad.top, border.right + pad.right, border.bottom + pad.bottom, border.left + pad.left};
  if (n->snap_to_pixel) {
    const double s = window_scale(id);
    // Snaps the sum of border and padding to whole device pixels: at a scale of 1.5, an inset of 3
    // is 4.5 pixels, rounds to 5 and comes back as 3.33.
    auto snap = [s](double v) { return std::floor(v * s + 0.5) / s; };
    out = {snap(out.top), snap(out.right), snap(out.bottom), snap(out.left)};
  }
  return out;
}

Matrix Ui::local_transform(NodeId id) const {
  const node::Node* n = node(id);
  if (!n) return {};
  // The computed style's values take precedence over the node's own.
  const style::Style& s = *n->computed;
  const double tx = s.translate_x.value_or(n->translate_x);
  const double ty = s.translate_y.value_or(n->translate_y);
  const double sx = s.scale_x.value_or(n->scale_x);
  const double sy = s.scale_y.value_or(n->scale_y);
  const double rotate = s.rotate.value_or(n->rotate);
  Matrix m = Matrix::translate(n->layout_x + tx, n->layout_y + ty);
  // A node that is only moved needs no centre, so its bounds are not asked for.
  if (sx == 1 && sy == 1 && rotate == 0) return m;
  // Turning and scaling happen about the centre of the local bounds: a point is moved by minus the
  // centre, scaled, turned, then moved back. For a node 100 wide starting at 0 with a scale of 2,
  // the left edge goes from 0 to -50, -100 and then -50, before the layout position is added.
  const Bounds b = bounds_in_local(id);
  const double px = b.x + b.width / 2;
  const double py = b.y + b.height / 2;
  m = m * Matrix::translate(px, py);
  if (rotate != 0) m = m * Matrix::rotate_degrees(rotate);
  if (sx != 1 || sy != 1) m = m * Matrix::scale(sx, sy);
  return m * Matrix::translate(-px, -py);
}

Matrix Ui::local_to_window(NodeId id) const {
  // The chain up from the node, on the stack for trees of usual depth: the
  // on-screen test of every animated viewer asks each frame.
  constexpr std::size_t kNear = 64;
  std::array<NodeId, kNear> near;
  std::vector<NodeId> far;
  std::size_t count = 0;
  for (std::optional<NodeId> at = id; at; ++count) {
    const node::Node* n = node(*at);
    if (!n) break;
    if (count < kNear) {
      near[count] = *at;
    } else {
      far.push_back(*at);
    }
    // A node without a parent goes on from its owner, so the owner's place counts in its window
    // position.
    at = n->parent ? n->parent : n->owner;
  }
  Matrix m;
  // Multiplies from the outermost node down to the node itself, the reverse of how the chain was
  // gathered. The 65th node up, index 64, is far[0]. A dead id gives an empty chain and the
  // identity.
  for (std::size_t i = count; i-- > 0;) m = m * local_transform(i < kNear ? near[i] : far[i - kNear]);
  return m;
}

Bounds Ui::bounds_in_window(NodeId id) const {
  const Bounds b = bounds_in_local(id);
  const Rect r = local_to_window(id).map_rect(Rect::xywh(b.x, b.y, b.width, b.height));
  return {r.left, r.top, r.width(), r.height()};
}

Bounds Ui::bounds_in_parent(NodeId id) const {
  if (!live(id)) return {};
  const Bounds b = bounds_in_local(id);
  const Rect r = local_transform(id).map_rect(Rect::xywh(b.x, b.y, b.width, b.height));
  return {r.left, r.top, r.width(), r.height()};
}

Point Ui::scene_to_local(NodeId id, double x, double y) const {
  // Without an inverse, as under a scale of 0, the point comes back unchanged.
  const Matrix inverse = local_to_window(id).inverse().value_or(Matrix{});
  return inverse.map({x, y});
}

// Puts the top left of the local bounds, not the local origin, at the given point: bounds starting
// at -5 and an x of 20 give a layout position of 25. The node's own translate still comes on top.
void Ui::relocate(NodeId id, double x, double y) {
  if (!live(id)) return;
  const Bounds b = bounds_in_local(id);
  set_layout_position(id, x - b.x, y - b.y);
}

void Ui::set_layout_position(NodeId id, double nx, double ny) {
  // Handles one axis at a time and does nothing where the value is unchanged. The old area must be
  // marked before the field is written, since afterwards the bounds give the new place.
  auto place = [&](double node::Node::*field, double v) {
    node::Node* m = node(id);
    if (!m || !differs(m->*field, v)) return;
    add_dirty_bounds(id);  // where it was
    m = node(id);
    m->*field = v;
    request_placement_paint(id);
    if (m->parent) {
      const node::Node* p = node(*m->parent);
      // Only a Group parent is asked to lay out again when a child moves; under other kinds a move
      // just repaints.
      if (p && p->kind.tag() == node::KindTag::Group) request_layout(*m->parent);
    }
  };
  place(&node::Node::layout_x, nx);
  place(&node::Node::layout_y, ny);
}

void Ui::resize(NodeId id, double width, double height) {
  node::Node* n = node(id);
  if (!n || !node::resizable(n->kind.tag())) return;
  if (!differs(n->width, width) && !differs(n->height, height)) return;
  // Decided once, before the size changes, so that the old and the new area are treated alike. A
  // bare box marks neither for painting and only raises its paint versions.
  const bool bare = bare_box(*this, *n);
  if (!bare) add_dirty_bounds(id);  // what it covered
  n = node(id);
  n->width = width;
  n->height = height;
  n->layout_dirty = true;
  // No change event fires here, unlike for a canvas in set_size; the node is only noted in the
  // list.
  resized_.push_back(id);
  if (bare) {
    raise_paint_versions(id);
  } else {
    request_paint(id);
  }
  // Every ancestor is marked as having layout work below it, while its own layout_dirty flag is
  // left alone.
  for (std::optional<NodeId> up = node(id)->parent; up;) {
    node::Node* a = node(*up);
    if (!a) break;
    a->layout_subtree_dirty = true;
    up = a->parent;
  }
}

// Acts on canvases and rectangle shapes only, whose size is part of their own data; for other
// kinds it does nothing, and resize is the call that sets their width and height.
void Ui::set_size(NodeId id, double width, double height) {
  node::Node* n = node(id);
  if (!n) return;
  if (auto* canvas = n->kind.get<node::CanvasData>()) {
    if (!differs(canvas->width, width) && !differs(canvas->height, height)) return;
    add_dirty_bounds(id);  // what it covered
    canvas->width = width;
    canvas->height = height;
    request_layout(id);
    // Both events fire even when only one of the two sizes changed.
    fire(id, event::kWidthChanged);
    fire(id, event::kHeightChanged);
    return;
  }
  auto* shape = n->kind.get<node::Shape>();
  auto* rect = shape ? std::get_if<node::Rectangle>(&shape->geometry) : nullptr;
  if (!rect || (!differs(rect->width, width) && !differs(rect->height, height))) return;
  add_dirty_bounds(id);  // what it covered
  rect->width = width;
  rect->height = height;
  request_layout(id);
}

// Sizes a node from its own measurements. With a bias, the leading axis is settled first and
// handed to the other: under a horizontal bias a width of 200 is found first, then the height for
// a width of 200. Swapping these steps would measure the height without its width.
void Ui::autosize(NodeId id) {
  const node::Node* n = node(id);
  if (!n || !node::resizable(n->kind.tag())) return;
  auto bounded = [&](int axis, double other) {
    return layout::bounded(compute_size(id, 0, axis, other), compute_size(id, 1, axis, other),
                           compute_size(id, 2, axis, other));
  };
  double width = 0;
  double height = 0;
  switch (content_bias(id)) {
    case node::kBiasHorizontal:
      width = bounded(0, -1);
      height = bounded(1, width);
      break;
    case node::kBiasVertical:
      height = bounded(1, -1);
      width = bounded(0, height);
      break;
    default:
      width = bounded(0, -1);
      height = bounded(1, -1);
  }
  resize(id, width, height);
}

}  // namespace dori_ui::ui
