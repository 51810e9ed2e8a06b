/*
 * Paints flat layers into off-screen contexts and hands the snapshots to canvas nodes of the UI,
 * at once or with the drawing sent to a worker. For drawing away from the UI, passes_for gathers
 * everything the drawing needs into one Passes, draw then works from that alone, and show_passes
 * gives the contexts back and shows the two pictures. The atlas is made ready on a background
 * thread; until its flag is set, layers are drawn without it.
 */
#include "dori/ui/aura_fx/layer.hpp"

#include <atomic>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "dori/core/env.hpp"
#include "dori/thread.hpp"
#include "dori/ui/aura_fx/atlas_cells.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::aura_fx {

namespace {

// Each thread has its own count, so layers_drawn_here misses layers that a worker drew.
std::uint64_t& drawn_here() {
  thread_local std::uint64_t drawn = 0;
  return drawn;
}

std::atomic<std::size_t> g_warmers{0};

}  // namespace

dori_canvas::gfx::Image draw_layer(dori_canvas::context::Context& ctx, double width, double height, double scale,
                                   const DrawLayer& draw) {
  // The backing size is whole pixels: a width of 100.3 at scale 1.5 gives 150.45, so 150. The draw
  // callback still works in unscaled units because of the scale call below.
  ctx.resize(std::round(width * scale), std::round(height * scale));
  auto* canvas = ctx.canvas();
  // An empty image makes show_layer clear the node's picture, and the layer is not counted as
  // drawn.
  if (!canvas) return {};
  ++drawn_here();
  ctx.save(*canvas);
  dori_canvas::context::Context::clear_rect(*canvas, 0, 0, ctx.width(), ctx.height());
  canvas->scale(scale, scale);
  draw(*canvas, ctx.state);
  ctx.restore(*canvas);
  return ctx.snapshot();
}

void show_layer(ui::Ui& ui, node::NodeId node, dori_canvas::gfx::Image picture) {
  ui.set_canvas_image(node, picture ? std::optional(image::Image::from_raster(std::move(picture))) : std::nullopt);
}

void paint_layer(ui::Ui& ui, node::NodeId node, dori_canvas::context::Context& ctx, double width, double height,
                 const DrawLayer& draw) {
  show_layer(ui, node, draw_layer(ctx, width, height, ui.window_scale(node), draw));
}

std::uint64_t layers_drawn_here() { return drawn_here(); }

bool frames_drawn_away() { return scene3d::view::flat_pictures_on_worker(); }

// If the worker is not in use or refuses the job, draw and then done run here before the call
// returns, so a caller must be ready for done to run inside its own call.
void draw_away(ui::Ui& ui, std::function<void()> draw, std::function<void(ui::Ui&)> done) {
  if (frames_drawn_away()) {
    scene3d::view::DrawingJob job{ui.waker(), std::move(draw), std::move(done)};
    if (scene3d::view::send_drawing_job(std::move(job))) return;
    // Not taken: the job was left as it was.
    draw = std::move(job.draw);
    done = std::move(job.done);
  }
  draw();
  done(ui);
}

void warm_atlas(const dori_core::Env& atlas, const std::shared_ptr<std::atomic<bool>>& ready) {
  if (mask_map_made(atlas)) {
    ready->store(true, std::memory_order_release);
    return;
  }
  ++g_warmers;
  (void)dori::thread::spawn_behind("dori-atlas-warm", [atlas, ready] {
    (void)mask_map(atlas);
    // The release store pairs with the acquire load in get: a thread that sees true also sees the
    // finished mask map.
    ready->store(true, std::memory_order_release);
  });
}

std::size_t atlas_warmers_started() { return g_warmers.load(); }

void WarmAtlas::start() const {
  if (env) warm_atlas(*env, ready);
}

// The pointer leads into this object's own env, so it must not outlive the WarmAtlas.
const dori_core::Env* WarmAtlas::get() const {
  return env && ready->load(std::memory_order_acquire) ? &*env : nullptr;
}

void Passes::draw() {
  const dori_core::Env* cells = atlas ? &*atlas : nullptr;
  // Both pictures are made even without commands, so that a cleared layer replaces the one shown
  // before.
  for (const bool front : {false, true}) {
    (front ? upper_picture : lower_picture) =
        draw_layer(front ? upper : lower, width, height, scale,
                   [&](dori_canvas::context::Canvas& c, dori_canvas::context::State& s) {
                     if (cmds.empty()) return;
                     // With origin (100, 50), a command at (120, 80) lands on (20, 30) of the
                     // layer.
                     c.translate(-origin.x, -origin.y);
                     render_draw_list(cells, c, s, cmds, front, false);
                   });
  }
}

Passes passes_for(ui::Ui& ui, const WarmAtlas& atlas, ui::CanvasHandle& lower, ui::CanvasHandle& upper,
                  std::vector<effects::DrawCmd> cmds, dori_canvas::gfx::Point origin) {
  Passes passes;
  passes.cmds = std::move(cmds);
  passes.origin = origin;
  std::tie(passes.width, passes.height) = scene3d::view::host_size(ui, lower.node);
  passes.scale = ui.window_scale(lower.node);
  if (const dori_core::Env* cells = atlas.get()) passes.atlas = *cells;
  // The contexts leave their handles here and come back in show_passes; nothing may draw through
  // the handles in between.
  passes.lower = std::move(lower.context);
  passes.upper = std::move(upper.context);
  return passes;
}

void show_passes(ui::Ui& ui, ui::CanvasHandle& lower, ui::CanvasHandle& upper, Passes& passes) {
  lower.context = std::move(passes.lower);
  upper.context = std::move(passes.upper);
  show_layer(ui, lower.node, std::move(passes.lower_picture));
  show_layer(ui, upper.node, std::move(passes.upper_picture));
}

void paint_passes(ui::Ui& ui, const WarmAtlas& atlas, ui::CanvasHandle& lower, ui::CanvasHandle& upper,
                  std::vector<effects::DrawCmd> cmds, dori_canvas::gfx::Point origin) {
  Passes passes = passes_for(ui, atlas, lower, upper, std::move(cmds), origin);
  passes.draw();
  show_passes(ui, lower, upper, passes);
}

}  // namespace dori_ui::aura_fx
