#pragma once
// Cosmos (26 twinkling stars on orbits of their own, three comets with
// fading tails and a slowly circling moon) and satellite (a satellite with
// two solar panels and a blinking beacon on a tilted orbit, trailing small
// cubes). Both are drawn from the time alone: no particles, no state.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

void draw_cosmos(const Aura& aura, std::int32_t color, DrawSink& sink, float size);
void draw_satellite(const Aura& aura, std::int32_t color, DrawSink& sink, float size);

// The beacon's colour at time t: lit for the first half of each blink.
std::uint32_t beacon_color(float t);

}  // namespace dori_ui::effects::aura
