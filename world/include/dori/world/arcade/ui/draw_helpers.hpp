#pragma once
// Drawing helpers of the overlay that the panel painters share: a border
// kept inside its rectangle and a soft shadow behind a card.

#include <string_view>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/world/arcade/ui/layout.hpp"
#include "dori/world/arcade/ui/state.hpp"

namespace dori_world::arcade::ui {

dori_canvas::gfx::Rgba rgba(const Colour& colour);

// A stroke of `width` along the rectangle inset by half of it, so that it
// stays inside; the radius shrinks with the inset.
void stroke_round_rect_inside(dori_canvas::gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius,
                              double width);
// A 24-unit line icon of SVG path data in a corner button at x (y 12),
// filled first when `filled`; nothing for data that does not parse.
void draw_icon_path(dori_canvas::gfx::Canvas& canvas, std::string_view path, bool filled, const Colour& colour,
                    double x);
// A filled rounded rectangle.
void fill_round_rect(dori_canvas::gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius);
// Each of r, g and b moved k of the way to 1, opaque.
Colour whiter(const Colour& c, double k);
// A blurred rounded rectangle behind a card, as a CSS drop shadow: grown
// by blur x spread, moved down by `dy`.
void drop_shadow(dori_canvas::gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius, double blur,
                 double spread, double dy);

}  // namespace dori_world::arcade::ui
