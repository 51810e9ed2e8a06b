#pragma once
// The canvas steps the live aura and effect loops share: painting one
// canvas node at its window's pixel density, and warming the atlas's mask
// map away from the interface's thread.

#include <atomic>
#include <functional>
#include <memory>

#include "dori/canvas/context.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::aura_fx {

using DrawLayer = std::function<void(dori_canvas::context::Canvas&, dori_canvas::context::State&)>;

// Sizes the context to width x height times the scale of the node's window
// (rounded half away from zero), clears it, scales it, lets `draw` paint
// and gives the snapshot to the node; without a surface (a side below one
// pixel) the node's picture becomes none.
void paint_layer(ui::Ui& ui, node::NodeId node, dori_canvas::context::Context& ctx, double width, double height,
                 const DrawLayer& draw);

// Reads and reduces the atlas's mask map on a worker and then sets `ready`.
void warm_atlas(const dori_core::Env& atlas, std::shared_ptr<std::atomic<bool>> ready);

}  // namespace dori_ui::aura_fx
