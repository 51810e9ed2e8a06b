#pragma once
// Grid tiles that share a row evenly: as many columns of at least the
// minimum width as fit, 10 px apart, each tile stretched to its share.

#include "dori/ui/node/node.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance {

inline constexpr double kTileGap = 10;

struct TileColumns {
  int columns = 1;
  double width = 0;  // of one tile
};

// The columns of at least `min_tile_width` that fit into `width`, and the
// whole-pixel width of each.
TileColumns tile_columns(double width, double min_tile_width);

// One fitting pass: the source's width is shared out among the target's
// children; a FlowPane target wraps at that width. Sizes are only written
// when they change. Stale nodes or a width of 0 or less do nothing.
void fit_tiles(dori_ui::ui::Ui& ui, dori_ui::node::NodeId source, dori_ui::node::NodeId target,
               double min_tile_width);

// The pass as a change listener, for the target's or the source's events.
dori_ui::node::ChangeCallback tile_fitter(dori_ui::node::NodeId source, dori_ui::node::NodeId target,
                                          double min_tile_width);

// A new FlowPane, 10 px between its tiles, fitted to the source's width
// whenever its own width or its set of children changes.
dori_ui::node::NodeId tile_grid(dori_ui::ui::Ui& ui, dori_ui::node::NodeId source, double min_tile_width);

}  // namespace dori_launcher::screens::instance
