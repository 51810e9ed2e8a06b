#pragma once
// The falling-blocks game's record as the arcade shell uses it: its round.
// The first version draws the night backdrop and its name; the game grows
// here.

#include "dori/canvas/context.hpp"
#include "dori/world/shared/round.hpp"

namespace dori_world::blockfall {

struct Blockfall : shared::Round {
  // A fresh round.
  static Blockfall fresh(shared::Shared& shared);
  void draw(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w,
            double h, double clock);
};

}  // namespace dori_world::blockfall
