#pragma once
// What draws an aura's card: the card panel and the card's drawing loop on
// its three canvases. Seams until the card comes: they draw nothing.

#include <cstdint>
#include <memory>

#include "dori/core/data/auras.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::aura_fx {

// The shared look the drawing loops read on every frame.
using LookCell = std::shared_ptr<dori_core::data::auras::AuraLook>;

// The card's canvases, back to front, and its framing.
struct AuraCardSpec {
  node::NodeId back;
  node::NodeId panel;
  node::NodeId front;
  LookCell look;
  std::uint32_t kind = 0;
  double width = 0;
  double floor_y = 0;
  double height = 0;
  double distance = 0;
};

// Seam: paints the card panel at (x, floor y) with the pixel scale onto the
// canvas; nothing yet.
void draw_panel(ui::Ui& ui, node::NodeId canvas, double x, double floor_y, double scale);
// Seam: starts the card's paced drawing loop on the card node; none yet.
void card(ui::Ui& ui, node::NodeId card_node, const AuraCardSpec& spec);

}  // namespace dori_ui::aura_fx
