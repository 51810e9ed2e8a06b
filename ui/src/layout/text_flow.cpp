// TextFlow: placing its children where the running text put them, and its
// computed sizes.

#include <algorithm>
#include <cmath>

#include "dori/ui/text_flow.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"
#include "layout/steps.hpp"

namespace dori_ui::ui {

// Axis 1 asks for the height at a given width; other axes ask for a width, where `which` 0 gives
// the insets alone. Text sizes are rounded up to whole units, the insets are not.
double Ui::text_flow_size(NodeId id, int which, int axis, double other) {
  if (!node(id)) return 0;
  const css::Insets in = layout::raw_insets(*this, id);
  if (axis == 1) {
    // A negative `other` means no width is given and passes 0. Otherwise the floor of 0.001 keeps
    // insets that use up the width from producing that same 0. With `other` 100 and insets of 10 a
    // side, the wrap is 80.
    const double wrap = other < 0 ? 0 : std::max(0.001, other - in.left - in.right);
    return in.top + std::ceil(layout_text_flow(id, wrap).height) + in.bottom;
  }
  if (which == 0) return in.left + in.right;
  return in.left + std::ceil(layout_text_flow(id, 0).width) + in.right;
}

}  // namespace dori_ui::ui

namespace dori_ui::layout {

void layout_text_flow_children(ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  const css::Insets in = raw_insets(ui, id);
  const double available = std::max(n->width - in.left - in.right, 0.001);
  const text_flow::FlowLayout flow = ui.layout_text_flow(id, available);
  const std::vector<node::NodeId> managed = ui.managed_children(id);
  for (const text_flow::ChildFlow& item : flow.children) {
    // `item.child` is an index into the managed children, not a node id, so it is checked against
    // the list.
    if (item.child >= managed.size()) continue;
    const node::NodeId c = managed[item.child];
    const bool placed = item.has_bounds != 0;
    const double x = placed ? item.x : 0;
    const double y = placed ? item.y : 0;
    node::Node* child = ui.node(c);
    if (!child) continue;
    if (auto* text = child->kind.get<node::TextData>()) {
      auto laid = std::make_shared<text::FlowText>();
      laid->pieces = item.pieces;
      laid->x = x;
      laid->y = y;
      laid->width = placed ? item.width : 0;
      laid->height = placed ? item.height : 0;
      if (text->laid_out) ui.invalidate_bounds(c);  // where it was set
      text->laid_out = std::move(laid);
      ui.request_paint(c);
    } else {
      // A child the flow gave no bounds collapses to nothing at the inset corner.
      ui.resize(c, placed ? item.width : 0, placed ? item.height : 0);
    }
    ui.relocate(c, in.left + x, in.top + y);
  }
}

}  // namespace dori_ui::layout
