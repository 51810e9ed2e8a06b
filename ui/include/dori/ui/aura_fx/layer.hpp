#pragma once
// The canvas steps the live aura and effect loops share: painting one
// canvas node at its window's pixel density, the two passes around the
// figure, and warming the atlas's mask map away from the interface's
// thread.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/canvas_handle.hpp"

namespace dori_ui::effects {
struct DrawCmd;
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

// An atlas whose mask map a worker warms first: none until it is warm.
struct WarmAtlas {
  std::optional<dori_core::Env> env;
  std::shared_ptr<std::atomic<bool>> ready = std::make_shared<std::atomic<bool>>(false);

  void start() const;
  const dori_core::Env* get() const;
};

// Paints the commands behind the figure onto `lower` and those in front of
// it onto `upper`, each canvas at its own size; `origin` is where the
// canvases' top left corner lies in the commands' units.
void paint_passes(ui::Ui& ui, const WarmAtlas& atlas, ui::CanvasHandle& lower, ui::CanvasHandle& upper,
                  const std::vector<effects::DrawCmd>& cmds, dori_canvas::gfx::Point origin = {});

// Marks a loop's state in use for a scope, so that a frame called from
// inside a frame does nothing.
class InUse {
 public:
  explicit InUse(bool& flag) : flag_(flag) { flag_ = true; }
  ~InUse() { flag_ = false; }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  bool& flag_;
};

}  // namespace dori_ui::aura_fx
