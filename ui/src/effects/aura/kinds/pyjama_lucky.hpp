#pragma once
// Pyjama (a moon bobbing above the head in a ring of ten stars, sleep
// symbols drifting up and swaying, dust motes and soft puffs circling near
// the ground) and lucky (three charms orbiting at chest height that pulse on
// a 2.6 s beat, shake and burst into spinning coins and sparkles, over a
// ring of ten spinning tokens, with sparkles rising all round).

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"
#include "effects/aura/particle_draws.hpp"

namespace dori_ui::effects::aura {

// Where lucky charm i (0 to 2) is at time t.
std::array<float, 3> charm_pos(std::int32_t i, float t, float size);
// Charm i's place in its beat at time t, 0 right after a burst.
float charm_beat(std::int32_t i, float t);
// The coins of one burst: 7 at density 1, never fewer than 3.
std::int32_t burst_coins(float density);

void tick_pyjama(Aura& aura, float dt, float size, float density);
void tick_lucky(Aura& aura, float dt, float size, float density);

void draw_pyjama(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_lucky(const Aura& aura, const Settings& look, DrawSink& sink);

void draw_pyjama_particle(const ParticleAt& at);
void draw_lucky_particle(const ParticleAt& at);

}  // namespace dori_ui::effects::aura
