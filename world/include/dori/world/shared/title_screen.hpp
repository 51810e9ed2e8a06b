#pragma once
// A game's screen before its board comes: the night backdrop scrolling at
// `speed` pixels a second and the game's name in the middle.

#include <string_view>

#include "dori/canvas/context.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::shared {

void draw_title_screen(Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                       std::string_view name, double speed, double w, double h, double clock);

}  // namespace dori_world::shared
