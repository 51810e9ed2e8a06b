#pragma once
// Blades (five to twelve blades circling above a turning star and two
// ground rings; every 1.4 s one blade in turn strikes the ground, which
// flashes and throws out an impact ring and sparks) and chrono (a dial with
// two hands on the ground, two tilted rings of beads turning round the
// body, three gears at head height and sparks rising in a spiral).

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"
#include "effects/aura/particle_draws.hpp"

namespace dori_ui::effects::aura {

// Where blade i of n is at time t: the tick strikes where the draw shows it.
std::array<float, 3> blade_pos(std::int32_t i, std::int32_t n, float t, float size);
// How many blades the density gives: 8 at 1, clamped to 5..12.
std::int32_t blade_count(float density);

// Blades strike on the time alone, so its tick takes no step.
void tick_blades(Aura& aura, float size, float density);
void tick_chrono(Aura& aura, float dt, float size, float density);

void draw_blades(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_chrono(const Aura& aura, const Settings& look, DrawSink& sink);

void draw_blades_particle(const ParticleAt& at);
void draw_chrono_particle(const ParticleAt& at);

}  // namespace dori_ui::effects::aura
