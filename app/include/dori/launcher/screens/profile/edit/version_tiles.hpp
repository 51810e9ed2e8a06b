#pragma once
// The profile dialog's "Minecraft version" field: a rail of version tiles,
// newest first, with chevrons, wheel and drag scrolling, and a hint below.

#include <memory>
#include <string>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance_edit {

using dori_ui::node::NodeId;

// The dialog's chosen version: the tiles write it on every click.
using VersionCell = std::shared_ptr<std::string>;

inline constexpr double kTileWidth = 172;
inline constexpr double kStepPixels = 384;
inline constexpr const char* kRailHint = "Newest first - Dori picks the right loader (Fabric or Ornithe) for you.";

// The tile style for a selected or unselected tile.
std::string tile_style(bool selected);
// The change of scroll value that moves the row by 384 pixels; 1 when the
// row fits its viewport.
double rail_step(double content_width, double viewport_width);
// Which chevrons show at a scroll value: the left one above 0.01, the right
// one below 0.99.
struct Chevrons {
  bool left = false;
  bool right = false;
};
Chevrons chevrons_at(double scroll_value);

// The whole block (a VBox): the rail with its chevrons, then the hint.
NodeId version_tiles(dori_ui::ui::Ui& ui, const VersionCell& cell);

}  // namespace dori_launcher::screens::instance_edit
