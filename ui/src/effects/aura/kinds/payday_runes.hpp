#pragma once
// Payday (five paper notes circling the figure while more flutter down from
// above the head) and runes (eight pulsing rune marks flat on the ground,
// four glowing stones circling at chest height and small cubes rising all
// round). The ring shapes are drawn afresh from the time each frame.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"
#include "effects/aura/particle_draws.hpp"

namespace dori_ui::effects::aura {

void tick_payday(Aura& aura, float dt, float size, float density);
void tick_runes(Aura& aura, float dt, float size, float density);

void draw_payday(const Aura& aura, std::int32_t color, DrawSink& sink, float size);
void draw_runes(const Aura& aura, std::int32_t color, DrawSink& sink, float size);

void draw_payday_particle(const ParticleAt& at);
void draw_runes_particle(const ParticleAt& at);

// The paper of the notes: 42 for the kind's own colours, else 60.
std::int32_t note_material(std::int32_t color);

}  // namespace dori_ui::effects::aura
