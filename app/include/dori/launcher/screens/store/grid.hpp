#pragma once
// The card-grid column rule: every child of a FlowPane gets the same width,
// so that as many columns as fit fill each row.

#include <optional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

struct ColumnFit {
  int columns = 1;
  double tile_width = 0;
  bool operator==(const ColumnFit&) const = default;
};
// The columns and tile width for a width W, a gap and a minimum tile width:
// max(1, floor((W + gap) / (minimum + gap))) columns of
// floor((W - gap (n - 1)) / n) - 0.5; none for a width of 0 or less.
std::optional<ColumnFit> column_fit(double width, double gap, double minimum);

// Registers the rule on the pane for its width changes and its inserted
// children; only widths that differ are written.
void fit_columns(dori_ui::ui::Ui& ui, dori_ui::node::NodeId pane, double gap, double minimum);

// An empty grid for bundle cards: columns of at least 340 px, 16 px apart.
dori_ui::node::NodeId bundle_card_grid(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::store::view
