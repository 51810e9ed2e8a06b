#pragma once
// The effect renderer: paints one pass of a sorted draw list, behind or in
// front of the figure's plane, and the flat victim figure painted between
// the passes. Glows, lines, streaks and glyphs are pictures made in code;
// sprites and quads are cut from the cosmetic texture atlas of the
// handle's resource folder (atlas_cells.hpp) and tinted.

#include <optional>
#include <span>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/geometry.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::effects {
struct DrawCmd;
}

namespace dori_ui::aura_fx {

// A command without a clip is painted in the behind pass (front false) when
// its depth is 0 or more (or NaN), in the front pass otherwise; a clipped
// quad in both, each time clipped to its own part. Additive (cached
// pictures) adds light with the alphas as they are; otherwise (live cards)
// it paints over with every alpha times 1.3, at most 1. The pass leaves
// the blend mode source-over and the global alpha 1.
//
// `atlas` names the atlas the sprites and quads are cut from; without one
// they are not painted. Where a first use of it must not wait (the
// interface's thread), warm its mask map on a worker first.
void render_draw_list(const dori_core::Env* atlas, dori_canvas::context::Canvas& canvas,
                      dori_canvas::context::State& state, std::span<const effects::DrawCmd> cmds, bool front,
                      bool additive);

// One command with every alpha times `alpha_scale` (at most 1), in the
// pass's blend mode.
void paint_cmd(const dori_core::Env* atlas, dori_canvas::context::Canvas& canvas, dori_canvas::context::State& state,
               const effects::DrawCmd& cmd, double alpha_scale);

// The box every command paints inside, as paint_cmd paints it (a turned
// sprite or ellipse by its turning circle, a line by its width); none for
// no command or only commands at no finite place.
std::optional<dori_canvas::gfx::Rect> painted_box(std::span<const effects::DrawCmd> cmds);

// The dark blocky victim figure with its hips at (cx, cy), u pixels a unit.
void draw_figure(dori_canvas::context::Canvas& canvas, dori_canvas::context::State& state, double cx, double cy,
                 double unit);

}  // namespace dori_ui::aura_fx
