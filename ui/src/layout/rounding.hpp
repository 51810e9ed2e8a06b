#pragma once
// Device-pixel rounding of positions and margins, and the unrounded insets
// some containers use.

#include <cmath>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::layout {

// A spacing, position or margin rounded to the nearest device pixel of the
// node's window, when the node snaps.
inline double snap_spacing(const ui::Ui& ui, node::NodeId id, double v) {
  const node::Node* n = ui.node(id);
  if (!n || !n->snap_to_pixel) return v;
  const double s = ui.window_scale(id);
  return std::floor(v * s + 0.5) / s;
}

inline css::Insets snap_margins(const ui::Ui& ui, node::NodeId id, const css::Insets& m) {
  return {snap_spacing(ui, id, m.top), snap_spacing(ui, id, m.right), snap_spacing(ui, id, m.bottom),
          snap_spacing(ui, id, m.left)};
}

// A child's margins; all zeros without any.
inline css::Insets margins_of(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  return n && n->margin ? *n->margin : css::Insets{};
}

// Padding plus border insets, not rounded.
inline css::Insets raw_insets(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return {};
  const css::Insets b = ui::Ui::border_insets(n->computed->borders);
  const css::Insets& p = n->computed->padding;
  return {b.top + p.top, b.right + p.right, b.bottom + p.bottom, b.left + p.left};
}

// The padding of a text input's inner content node, rounded like insets.
inline css::Insets content_padding(const ui::Ui& ui, node::NodeId input) {
  const node::Node* n = ui.node(input);
  const auto* data = n ? n->kind.get<node::TextInputData>() : nullptr;
  const node::Node* content = data && data->content ? ui.node(*data->content) : nullptr;
  return content ? snap_margins(ui, input, content->computed->padding) : css::Insets{};
}

// The style alignment, or `fallback` when unset.
inline css::Pos alignment_of(const ui::Ui& ui, node::NodeId id, css::Pos fallback) {
  const node::Node* n = ui.node(id);
  return n ? n->computed->alignment.value_or(fallback) : fallback;
}

// The larger value; a NaN candidate leaves the current one.
inline double larger(double current, double candidate) { return candidate > current ? candidate : current; }

}  // namespace dori_ui::layout
