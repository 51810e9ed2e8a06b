/*
 * Works out the room a scroll pane sets aside for its bars, and a bar's thickness from its buttons
 * and insets.
 */
#include "dori/ui/scroll/measure.hpp"

#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"

namespace dori_ui::scroll {

namespace {

// The bar's preferred size across, when its policy or the viewport sizes
// ask for it.
double bar_room(ui::Ui& ui, node::NodeId pane, bool horizontal) {
  const node::Node* n = ui.node(pane);
  const auto* d = n ? n->kind.get<node::ScrollPaneData>() : nullptr;
  if (!d) return 0;
  const std::optional<css::ScrollBarPolicy>& styled = horizontal ? n->computed->hbar_policy : n->computed->vbar_policy;
  // A policy from the style wins over the one set on the pane.
  const std::uint8_t policy = styled ? static_cast<std::uint8_t>(*styled) : (horizontal ? d->h_policy : d->v_policy);
  // A bar that shows as needed gets room only when a preferred or minimum viewport size is set in
  // the direction it takes space from. For the horizontal bar that is height: a preferred height
  // of 200 reserves room, 0 for both reserves none.
  const bool sized = horizontal ? d->pref_viewport_height > 0 || d->min_viewport_height > 0
                                : d->pref_viewport_width > 0 || d->min_viewport_width > 0;
  const bool shown = policy == static_cast<std::uint8_t>(css::ScrollBarPolicy::Always) ||
                     (policy == static_cast<std::uint8_t>(css::ScrollBarPolicy::AsNeeded) && sized);
  if (!shown) return 0;
  return horizontal ? ui.compute_size(d->h_bar, 1, 1, -1) : ui.compute_size(d->v_bar, 1, 0, -1);
}

}  // namespace

double bar_thickness(ui::Ui& ui, node::NodeId bar) {
  // The caller must pass a live scroll bar node; neither pointer is checked.
  const auto& d = *ui.node(bar)->kind.get<node::ScrollBarData>();
  const int across = d.vertical ? 0 : 1;
  const css::Insets in = ui.insets(bar);
  const double buttons =
      layout::larger(ui.compute_size(d.decrement_button, 1, across, -1), ui.compute_size(d.increment_button, 1, across, -1));
  // Buttons 10 and 12 wide with insets of 1 on each side make a vertical bar 14 wide.
  return buttons + (d.vertical ? in.left + in.right : in.top + in.bottom);
}

double hbar_height(ui::Ui& ui, node::NodeId pane) { return bar_room(ui, pane, true); }
double vbar_width(ui::Ui& ui, node::NodeId pane) { return bar_room(ui, pane, false); }

}  // namespace dori_ui::scroll
