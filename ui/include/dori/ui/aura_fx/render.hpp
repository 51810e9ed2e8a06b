#pragma once
// The effect renderer: paints one pass of a sorted draw list, behind or in
// front of the figure's plane, and the flat victim figure painted between
// the passes.
//
// Until the sprite atlas arrives every command is painted with a plain
// look of its kind: glows and sprites as discs, lines as round strokes,
// glyphs as small cards, quads as filled four-corner polygons.

#include <span>

#include "dori/canvas/context.hpp"

namespace dori_ui::effects {
struct DrawCmd;
}

namespace dori_ui::aura_fx {

// A command without a clip is painted in the behind pass (front false) when
// its depth is 0 or more (or NaN), in the front pass otherwise; a clipped
// quad in both, each time clipped to its own part. Additive (cached
// pictures) adds light with the alphas as they are; otherwise (live cards)
// it paints over with every alpha times 1.3, at most 1.
void render_draw_list(dori_canvas::context::Canvas& canvas, dori_canvas::context::State& state,
                      std::span<const effects::DrawCmd> cmds, bool front, bool additive);

// The dark blocky victim figure with its hips at (cx, cy), u pixels a unit.
void draw_figure(dori_canvas::context::Canvas& canvas, dori_canvas::context::State& state, double cx, double cy,
                 double unit);

}  // namespace dori_ui::aura_fx
