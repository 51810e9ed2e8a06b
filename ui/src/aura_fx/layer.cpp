#include "dori/ui/aura_fx/layer.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "dori/core/env.hpp"
#include "dori/thread.hpp"
#include "dori/ui/aura_fx/atlas_cells.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::aura_fx {

void paint_layer(ui::Ui& ui, node::NodeId node, dori_canvas::context::Context& ctx, double width, double height,
                 const DrawLayer& draw) {
  const double s = ui.window_scale(node);
  ctx.resize(std::round(width * s), std::round(height * s));
  auto* canvas = ctx.canvas();
  if (!canvas) {
    ui.set_canvas_image(node, std::nullopt);
    return;
  }
  ctx.save(*canvas);
  dori_canvas::context::Context::clear_rect(*canvas, 0, 0, ctx.width(), ctx.height());
  canvas->scale(s, s);
  draw(*canvas, ctx.state);
  ctx.restore(*canvas);
  auto picture = ctx.snapshot();
  ui.set_canvas_image(node, picture ? std::optional(image::Image::from_raster(std::move(picture))) : std::nullopt);
}

void warm_atlas(const dori_core::Env& atlas, std::shared_ptr<std::atomic<bool>> ready) {
  (void)dori::thread::spawn_detached("dori-atlas-warm", [atlas, ready = std::move(ready)] {
    (void)mask_map(atlas);
    ready->store(true, std::memory_order_release);
  });
}

void WarmAtlas::start() const {
  if (env) warm_atlas(*env, ready);
}

const dori_core::Env* WarmAtlas::get() const {
  return env && ready->load(std::memory_order_acquire) ? &*env : nullptr;
}

void paint_passes(ui::Ui& ui, const WarmAtlas& atlas, ui::CanvasHandle& lower, ui::CanvasHandle& upper,
                  const std::vector<effects::DrawCmd>& cmds, dori_canvas::gfx::Point origin) {
  const dori_core::Env* cells = atlas.get();
  for (const bool front : {false, true}) {
    ui::CanvasHandle& canvas = front ? upper : lower;
    const auto [w, h] = scene3d::view::host_size(ui, canvas.node);
    paint_layer(ui, canvas.node, canvas.context, w, h,
                [&](dori_canvas::context::Canvas& c, dori_canvas::context::State& s) {
                  if (cmds.empty()) return;
                  c.translate(-origin.x, -origin.y);
                  render_draw_list(cells, c, s, cmds, front, false);
                });
  }
}

}  // namespace dori_ui::aura_fx
