#pragma once
// The night landscape behind the games: a sky gradient, 60 twinkling
// stars, a square moon with its glow, four clouds, and three hill layers
// with pines and a band of mist, all scrolling with parallax. The same
// size, scroll, offset and time give the same picture.

#include "dori/canvas/context.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::shared {

// The hills and the mist from tone1 and tone2.
void recolor_hills(Palette& palette);

// Paints (0, 0, w, h): `scroll` moves the layers sideways (far ones less),
// `offset` shifts them vertically (the world's camera), `t` in seconds.
// The stars are remade when the width changes, the sky when the height
// does.
void draw_backdrop(Palette& palette, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                   double w, double h, double scroll, double offset, double t);

// The vertical parallax shift of an offset, within -0.3 h and 0.5 h.
double parallax(double offset, double h);
// The moon's side at a height: 5.5 % of it, at least 14.
double moon_size(double h);

// `gradient` filled over the user rectangle (0, top, w, h) into a picture
// of w x h, its pixels uncopied: at a whole `top` each row holds what a
// fill of the gradient puts in that row at whole pixels. Empty when it
// cannot be made.
dori_canvas::gfx::Image gradient_picture(const dori_canvas::context::LinearGradient& gradient, double top, int w,
                                         int h);

}  // namespace dori_world::shared
