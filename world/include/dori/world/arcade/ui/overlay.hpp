#pragma once
// The arcade's overlay over the game picture: the corner buttons faded with
// the arcade, the open panels over their scrims (the newest one popping
// in), the tooltip and the stack carried by the pointer. Everything comes
// from the record's clock; nothing is kept between frames.

#include "dori/canvas/gfx/canvas.hpp"

namespace dori_world::arcade {
class Arcade;
}

namespace dori_world::arcade::ui {

void draw(const Arcade& arcade, dori_canvas::gfx::Canvas& canvas);

}  // namespace dori_world::arcade::ui
