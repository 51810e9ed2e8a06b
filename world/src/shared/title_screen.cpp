/*
 * Draws the name over a backdrop scrolled by speed times clock, and gives rounds a default tick
 * that counts time once they are over.
 */
#include "dori/world/shared/title_screen.hpp"

#include <algorithm>

#include "dori/world/shared/backdrop.hpp"
#include "dori/world/shared/draw.hpp"
#include "dori/world/shared/round.hpp"

namespace dori_world::shared {

void Round::tick(Shared&, double dt) {
  if (over) since_over += dt;
}

void draw_title_screen(Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                       std::string_view name, double speed, double w, double h, double clock) {
  draw_backdrop(shared.palette, canvas, state, w, h, speed * clock, 0, clock);
  // Text size follows the height within limits: 360 gives 30, 120 gives 16.
  pixel_text(canvas, state, name, Colour::web("#F4EFEE", 0.8), dori_canvas::context::TextAlign::Center, w / 2,
             h * 0.42, std::clamp(h / 12, 16.0, 40.0), false);
}

}  // namespace dori_world::shared
