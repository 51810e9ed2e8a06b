#pragma once
// The arcade's overlay over the game picture: the corner buttons faded with
// the arcade, the open panels over their scrims (the newest one popping
// in), the tooltip and the stack carried by the pointer. Everything comes
// from the record's clock; nothing is kept between frames.

#include <string>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/world/arcade/ui/state.hpp"

namespace dori_world::arcade {
class Arcade;
}

namespace dori_world::arcade::ui {

void draw(const Arcade& arcade, dori_canvas::gfx::Canvas& canvas);

// The hovered element's tooltip; empty when it has none.
std::string tooltip_text(const UiState& ui);
// Whether the tooltip shows at the state's time: its element hovered for 1
// to 6 s, nothing pressed.
bool tooltip_shown(const UiState& ui);
// Whether the overlay changes with time alone: the chrome's fade, the
// newest panel's pop, a tooltip still to come or to go.
bool overlay_moving(const UiState& ui);

}  // namespace dori_world::arcade::ui
