#pragma once
// Toxic (three slime blobs hopping round the figure, squashing as they land
// and leaving a splash ring and droplets) and isles (five floating islands
// of shrinking blocks with a tree, a stone or flowers on top, dropping
// crumbs of earth and stone).

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"
#include "effects/aura/kinds/hop_state.hpp"
#include "effects/aura/kinds/isle_state.hpp"
#include "effects/aura/particle_draws.hpp"

namespace dori_ui::effects::aura {

// The droplets of one landing: 3 at density 1, never fewer than 2.
std::int32_t landing_drops(float density);

// before is the time the previous tick reached (0 for a new aura).
void tick_toxic(Aura& aura, float before, float size, float density);
void tick_isles(Aura& aura, float dt, float size, float density);

void draw_toxic(const Aura& aura, std::int32_t color, DrawSink& sink, float size);
void draw_isles(const Aura& aura, std::int32_t color, DrawSink& sink, float size);

void draw_toxic_particle(const ParticleAt& at);
void draw_isles_particle(const ParticleAt& at);

}  // namespace dori_ui::effects::aura
