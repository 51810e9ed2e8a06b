/*
 * Sizes the children of a flow pane so that equal tiles fill the width of a source node.
 * tile_columns does the arithmetic, fit_tiles applies it, and tile_grid reruns it when the grid's
 * width or its children change.
 */
#include "dori/launcher/screens/profile/fit_tiles.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance {

using dori_ui::node::NodeId;

// Each column takes a tile and a gap, and the last gap is not needed, hence the extra gap in the
// sum. If the gap were 10, a width of 500 and a minimum of 150 would give 3 columns of 160. There
// is at least one column, even if narrower than the minimum.
TileColumns tile_columns(double width, double min_tile_width) {
  const int columns = std::max(1, static_cast<int>(std::floor((width + kTileGap) / (min_tile_width + kTileGap))));
  return {columns, std::floor((width - (columns - 1) * kTileGap) / columns)};
}

void fit_tiles(dori_ui::ui::Ui& ui, NodeId source, NodeId target, double min_tile_width) {
  const dori_ui::node::Node* from = ui.node(source);
  if (!from) return;
  const auto* canvas = from->kind.get<dori_ui::node::CanvasData>();
  const double width = canvas ? canvas->width : from->width;
  dori_ui::node::Node* to = ui.node(target);
  if (width <= 0 || !to) return;
  // Layout is requested only for a new width, so a fit caused by layout doesn't ask for another
  // without end.
  if (auto* flow = to->kind.get<dori_ui::node::FlowPaneData>(); flow && flow->pref_wrap_length != width) {
    flow->pref_wrap_length = width;
    ui.request_layout(target);
  }
  const double tile = tile_columns(width, min_tile_width).width;
  for (const NodeId child : ui.children(target)) {  // the setters skip equal values
    ui.set_min_width(child, tile);
    ui.set_pref_width(child, tile);
    ui.set_max_width(child, tile);
  }
}

dori_ui::node::ChangeCallback tile_fitter(NodeId source, NodeId target, double min_tile_width) {
  return [source, target, min_tile_width](dori_ui::ui::Ui& ui, NodeId) {
    fit_tiles(ui, source, target, min_tile_width);
  };
}

NodeId tile_grid(dori_ui::ui::Ui& ui, NodeId source, double min_tile_width) {
  const NodeId grid = ui.flow_pane({}, kTileGap, kTileGap);
  ui.on(grid, dori_ui::event::kWidthChanged, tile_fitter(source, grid, min_tile_width));
  ui.on(grid, dori_ui::event::kChildrenChanged, tile_fitter(source, grid, min_tile_width));
  return grid;
}

}  // namespace dori_launcher::screens::instance
