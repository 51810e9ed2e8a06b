#pragma once
// Firework (rockets launching from a ring round the feet, climbing above
// the head and bursting into flashes and sparks) and ribbon (two to five
// twisting bands of light spiralling up round the figure, shedding
// sparkles). The bursts come of the frame step; the ribbons are a pure
// function of the time and the look.

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_firework(Aura& aura, float dt, float size, float density);
void tick_ribbon(Aura& aura, float dt, float size, float density);

void draw_firework(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_ribbon(const Aura& aura, const Settings& look, DrawSink& sink);

// How many ribbons the density gives: 3 at 1, clamped to 2..5.
std::int32_t ribbons(float density);
// The point at u (0 at the bottom, 1 at the top) on ribbon i of n at the
// aura's time, for a radius of `radius`.
std::array<float, 3> ribbon_point(const Aura& aura, std::int32_t i, std::int32_t n, float u, float radius);

}  // namespace dori_ui::effects::aura
