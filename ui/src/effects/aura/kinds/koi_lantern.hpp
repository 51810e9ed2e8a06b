#pragma once
// Koi (a pond at the feet: water with a rim, four ripples at changing
// spots, five lily pads with flowers on every other one, three to six
// fish circling and sparkles on the surface) and lantern (twelve
// flickering candles on the ground, paper lanterns floating slowly up and
// embers rising). Each kind has a tick (emission), a particle update, a
// kind draw (its shapes before the particles) and a particle draw; the
// shapes are pure functions of the time and the look.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"
#include "effects/aura/particle_draws.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_koi(Aura& aura, float dt, float size, float density);
void tick_lantern(Aura& aura, float dt, float size, float density);

void draw_koi(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_lantern(const Aura& aura, const Settings& look, DrawSink& sink);

void draw_koi_particle(const ParticleAt& at);
void draw_lantern_particle(const ParticleAt& at);

// How many fish the density gives: 4 at 1, clamped to 3..6.
std::int32_t koi_fish(float density);

}  // namespace dori_ui::effects::aura
