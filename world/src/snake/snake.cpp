#include "dori/world/snake/snake.hpp"

#include "dori/world/shared/title_screen.hpp"

namespace dori_world::snake {

void Snake::on_key(shared::Shared&, std::uint8_t, bool) {}

void Snake::draw(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                 double w, double h, double clock) {
  shared::draw_title_screen(shared, canvas, state, "SNAKE", 14, w, h, clock);
}

}  // namespace dori_world::snake
