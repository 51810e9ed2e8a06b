#include "dori/world/blockfall/blockfall.hpp"

#include "dori/world/shared/title_screen.hpp"

namespace dori_world::blockfall {

void Blockfall::on_key(shared::Shared&, std::uint8_t, bool) {}

Blockfall Blockfall::fresh(shared::Shared&) { return {}; }

void Blockfall::draw(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state,
                     double w, double h, double clock) {
  shared::draw_title_screen(shared, canvas, state, "BLOCKFALL", 10, w, h, clock);
}

}  // namespace dori_world::blockfall
