#pragma once
// Bass: a ring of 32 equaliser bars round the figure's feet dancing to a
// beat of 0.47 s of effect time. A bar jumps up to its target at once and
// falls back slowly, a bright cap riding on it and dropping with growing
// speed when the bar falls away; a flat glow pulses with the beat, every
// beat sends a ring across the ground and every fourth a larger rising
// ring and a burst of particles.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// The length of one beat in effect seconds.
inline constexpr float kBassBeat = 0.47f;

// dt is the step of effect time; size and density the look's.
void tick_bass(Aura& aura, float dt, float size, float density);
void draw_bass(const Aura& aura, const Settings& look, DrawSink& sink);

// The number of the beat at time t (truncated, saturating, NaN 0).
std::int32_t bass_beat(float t);
// 1 at each beat, falling to exp(-7) just before the next.
float bass_pulse(float t);
// How many particles the fourth beat bursts into: floor(12 x density + 0.5).
std::int32_t bass_burst(float density);

}  // namespace dori_ui::effects::aura
