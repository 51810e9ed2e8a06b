#pragma once
// The canvas steps the live aura and effect loops share: painting one
// canvas node at its window's pixel density, the two passes around the
// figure, a frame's drawing on the render worker with its pictures shown on
// the interface's thread, and warming the atlas's mask map away from it.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/canvas_handle.hpp"


namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::aura_fx {

using DrawLayer = std::function<void(dori_canvas::context::Canvas&, dori_canvas::context::State&)>;

// Sizes the context to width x height times `scale` (rounded half away from
// zero), clears it, scales it, lets `draw` paint and gives its snapshot;
// none without a surface (a side below one pixel). Any thread.
dori_canvas::gfx::Image draw_layer(dori_canvas::context::Context& ctx, double width, double height, double scale,
                                   const DrawLayer& draw);
// Gives the node the picture; none makes its picture none.
void show_layer(ui::Ui& ui, node::NodeId node, dori_canvas::gfx::Image picture);
// The layer drawn at the scale of the node's window and given to the node.
void paint_layer(ui::Ui& ui, node::NodeId node, dori_canvas::context::Context& ctx, double width, double height,
                 const DrawLayer& draw);
// How many layers this thread has drawn (tests).
std::uint64_t layers_drawn_here();

// Whether the live loops have their frames drawn on the render worker (the
// window's event loop runs, and frames are not rastered in place), as the
// emote figures do.
bool frames_drawn_away();
// Runs `draw` on the render worker, in turn with the 3-D frames, and then
// `done` on the interface's thread; where frames are not drawn away, or the
// worker takes no job, both run here at once. Whatever the drawing needs
// goes with it (a canvas's context too): the loop's state stays here.
void draw_away(ui::Ui& ui, std::function<void()> draw, std::function<void(ui::Ui&)> done);

// Reads and reduces the atlas's mask map on a worker and then sets `ready`;
// a map made already sets it at once, with no worker.
void warm_atlas(const dori_core::Env& atlas, const std::shared_ptr<std::atomic<bool>>& ready);
// How many workers warm_atlas started (tests).
std::size_t atlas_warmers_started();

// An atlas whose mask map a worker warms first: none until it is warm.
struct WarmAtlas {
  std::optional<dori_core::Env> env;
  std::shared_ptr<std::atomic<bool>> ready = std::make_shared<std::atomic<bool>>(false);

  void start() const;
  const dori_core::Env* get() const;
};

// One frame's two passes around the figure, drawn away from the loop's
// state: the sorted commands, where the canvases' top left corner lies in
// the commands' units, the canvases' size and density, the atlas (none:
// sprites and quads left out), and the canvases' contexts, which go with
// the drawing and come back with its pictures.
struct Passes {
  std::vector<effects::DrawCmd> cmds;
  dori_canvas::gfx::Point origin;
  double width = 0;
  double height = 0;
  double scale = 1;
  std::optional<dori_core::Env> atlas;
  dori_canvas::context::Context lower{0, 0};
  dori_canvas::context::Context upper{0, 0};
  dori_canvas::gfx::Image lower_picture;
  dori_canvas::gfx::Image upper_picture;

  // Paints the commands behind the figure into the lower picture and those
  // in front of it into the upper one. Any thread.
  void draw();
};

// The passes of the commands onto the two canvases at `origin`: their
// contexts taken from the handles, the size of the lower canvas and the
// scale of its window.
Passes passes_for(ui::Ui& ui, const WarmAtlas& atlas, ui::CanvasHandle& lower, ui::CanvasHandle& upper,
                  std::vector<effects::DrawCmd> cmds, dori_canvas::gfx::Point origin = {});
// Gives the contexts back to the handles and the pictures to their nodes.
void show_passes(ui::Ui& ui, ui::CanvasHandle& lower, ui::CanvasHandle& upper, Passes& passes);

// Paints the commands behind the figure onto `lower` and those in front of
// it onto `upper`, here and now; `origin` is where the canvases' top left
// corner lies in the commands' units.
void paint_passes(ui::Ui& ui, const WarmAtlas& atlas, ui::CanvasHandle& lower, ui::CanvasHandle& upper,
                  std::vector<effects::DrawCmd> cmds, dori_canvas::gfx::Point origin = {});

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
