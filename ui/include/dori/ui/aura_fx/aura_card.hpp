#pragma once
// The live aura card of the store's aura stage: the flat dark figure with
// the aura playing around it and slowly turning, on three stacked canvases
// (aura behind, figure, aura in front) inside a StackPane that lets the
// mouse through. Seen through the camera of the card stills; painted about
// 30 times a second (in the window's loop by the render worker), only while
// on screen, and not in the first 150 ms after the render gate opens.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/env.hpp"
#include "dori/ui/aura_fx/attach.hpp"
#include "dori/ui/effects/aura/aura.hpp"
#include "dori/ui/ui/canvas_handle.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::aura_fx {

struct CardSpec {
  double width = 0;  // the stage's size; the card is 20 smaller each way
  double height = 0;
  std::string aura_name;
  LookFunction look;  // read on every drawn frame
  std::optional<dori_core::Env> data_root;
};

struct CardState : std::enable_shared_from_this<CardState> {
  ui::CanvasHandle figure_canvas{dori_canvas::context::Context(0, 0), {}};
  ui::CanvasHandle lower_canvas{dori_canvas::context::Context(0, 0), {}};
  ui::CanvasHandle upper_canvas{dori_canvas::context::Context(0, 0), {}};
  LookFunction look;
  effects::aura::AuraRef aura;
  WarmAtlas data_root;
  std::uint64_t last_frame = 0;
  node::NodeId card_node;
  double figure_scale = 1.0;
  double width = 0;
  double ground_y = 0;
  double height = 0;
  double distance = 0;
  bool in_use = false;
  bool in_flight = false;  // the aura's pictures are being drawn, with its contexts
};

// At most one drawn frame per this many nanoseconds.
inline constexpr std::uint64_t kCardFrameNs = 33000000;

// Builds the card as the stage's last child and starts its loop; none for
// a name without a kind.
std::shared_ptr<CardState> card(ui::Ui& ui, node::NodeId stage, CardSpec spec);
// One pulse of the card's loop at `now` ns (what the loop calls).
void card_frame(ui::Ui& ui, CardState& state, std::uint64_t now);

}  // namespace dori_ui::aura_fx
