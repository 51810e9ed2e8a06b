#pragma once
// The first three aura kinds: orbit (three tilted rings of orbs shedding
// sparks), ember (embers spiralling up from two sources round the feet)
// and frost (a crown of crystals over the head and falling snow). Each
// tick emits the kind's particles; each draw pushes its fixed shapes.

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_orbit(Aura& aura, float dt, float size, float density);
void tick_ember(Aura& aura, float dt, float size, float density);
void tick_frost(Aura& aura, float dt, float size, float density);

void draw_orbit(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_ember(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_frost(const Aura& aura, const Settings& look, DrawSink& sink);

// The point at `angle` on orbit ring 0, 1 or 2: a circle of radius
// 0.85 x size round (0, 1, 0), tilted by half a radian and turned about the
// vertical axis, the rings a third of a turn apart and precessing with time.
std::array<float, 3> orbit_point(std::int32_t ring, float angle, float size, float time);
// The orbs on each orbit ring for the look's density, at least 1.
std::int32_t orbs_per_ring(float density);

}  // namespace dori_ui::effects::aura
