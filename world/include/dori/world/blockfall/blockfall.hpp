#pragma once
// The falling-blocks game's record as the arcade shell uses it: its round.
// The first version draws the night backdrop and its name; the game grows
// here.

#include <cstdint>

#include "dori/canvas/context.hpp"
#include "dori/world/shared/round.hpp"

namespace dori_world::blockfall {

struct Blockfall : shared::Round {
  // A key of the game pressed or released.
  void on_key(shared::Shared& shared, std::uint8_t key, bool pressed);
  // A fresh round.
  static Blockfall fresh(shared::Shared& shared);
  void draw(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w,
            double h, double clock);
};

}  // namespace dori_world::blockfall
