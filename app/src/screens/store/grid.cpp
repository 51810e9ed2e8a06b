/*
 * Sizes the children of a wrapping pane so that they fill its width in equal columns. The column
 * count and tile width come from one calculation, which both the width pass and the row height
 * pass repeat from the pane's current width. Handlers on the pane rerun the passes whenever its
 * width or its children change.
 */
#include "dori/launcher/screens/store/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_ui::node::NodeId;

void apply(dori_ui::ui::Ui& ui, NodeId pane, double gap, double minimum) {
  const dori_ui::node::Node* n = ui.node(pane);
  const std::optional<ColumnFit> fit = n ? column_fit(n->width, gap, minimum) : std::nullopt;
  if (!fit) return;
  const double w = fit->tile_width;
  for (const NodeId child : ui.children(pane)) {
    const dori_ui::node::Node* c = ui.node(child);
    if (!c) continue;
    // Preferred, minimum and maximum get the same width, leaving the layout no leeway; values
    // already right are not written again.
    if (c->pref_width != w) ui.set_pref_width(child, w);
    if (c->min_width != w) ui.set_min_width(child, w);
    if (c->max_width != w) ui.set_max_width(child, w);
  }
}

}  // namespace

// At width 1000, gap 16 and minimum 340, 1016 / 356 floors to 2 columns of (1000 - 16) / 2 - 0.5 =
// 491.5. The half unit taken off keeps a full row, here 999, just inside the pane, so rounding
// can't wrap its last tile.
std::optional<ColumnFit> column_fit(double width, double gap, double minimum) {
  if (!(width > 0)) return std::nullopt;
  const double ratio = std::floor((width + gap) / (minimum + gap));
  // Clamped before the cast, as converting a double beyond int's range is undefined. A pane
  // narrower than the minimum still gets one column, with a tile below that minimum.
  const int columns =
      std::max(1, ratio >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(std::max(ratio, 0.0)));
  return ColumnFit{columns, std::floor((width - gap * (columns - 1)) / columns) - 0.5};
}

void fit_columns(dori_ui::ui::Ui& ui, NodeId pane, double gap, double minimum) {
  for (const std::uint8_t kind : {dori_ui::event::kWidthChanged, dori_ui::event::kChildrenChanged}) {
    ui.on(pane, kind, [gap, minimum](dori_ui::ui::Ui& u, NodeId node) { apply(u, node, gap, minimum); });
  }
}

// The cards of each row as tall as the row's tallest, so that their price
// rows (at each card's foot) line up across the row.
void equal_rows(dori_ui::ui::Ui& ui, NodeId pane, double gap, double minimum) {
  const dori_ui::node::Node* n = ui.node(pane);
  const std::optional<ColumnFit> fit = n ? column_fit(n->width, gap, minimum) : std::nullopt;
  if (!fit) return;
  const std::vector<NodeId> children = ui.children(pane);
  const auto columns = static_cast<std::size_t>(fit->columns);
  // Five children in two columns make the rows 0-1, 2-3 and 4; the last is cut off at the end of
  // the list.
  for (std::size_t row = 0; row < children.size(); row += columns) {
    const std::size_t end = std::min(children.size(), row + columns);
    double tallest = 0;
    for (std::size_t i = row; i < end; ++i) tallest = std::max(tallest, ui.compute_size(children[i], 1, 1, fit->tile_width));
    for (std::size_t i = row; i < end; ++i) {
      const dori_ui::node::Node* c = ui.node(children[i]);
      if (c && c->min_height != tallest) ui.set_min_height(children[i], tallest);
    }
  }
}

NodeId bundle_card_grid(dori_ui::ui::Ui& ui) {
  constexpr double kGap = 16;
  constexpr double kCardWidth = 340;
  const NodeId grid = ui.flow_pane({}, kGap, kGap);
  // The fit must be given the same gap as the pane, or its columns would not match where the pane
  // wraps.
  fit_columns(ui, grid, kGap, kCardWidth);
  for (const std::uint8_t kind : {dori_ui::event::kWidthChanged, dori_ui::event::kChildrenChanged}) {
    ui.on(grid, kind, [](dori_ui::ui::Ui& u, NodeId node) { equal_rows(u, node, kGap, kCardWidth); });
  }
  return grid;
}

}  // namespace dori_launcher::screens::store::view
