#pragma once
// The falling-blocks game's record as the arcade shell uses it: whether a
// round has started and how long it has been over. The first version draws
// the night backdrop and its name; the game grows here.

#include "dori/canvas/context.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::blockfall {

struct Blockfall {
  bool started = false;
  bool over = false;
  double since_over = 0;  // seconds since the round ended

  void tick(shared::Shared& shared, double dt);
  void draw(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w,
            double h, double clock);
};

}  // namespace dori_world::blockfall
