#pragma once
// Bloom: three flowering stems that wind up round the figure, put out
// leaves, open a five-petal flower, fade and grow again a third of a cycle
// apart; fireflies and sinking petals drift round, and eight motes twinkle
// on the ground.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_bloom(Aura& aura, float dt, float size, float density);
void draw_bloom(const Aura& aura, const Settings& look, DrawSink& sink);
// Stem 0, 1 or 2 at the aura's time: its segments and leaves, and its
// flower once grown; nothing while it is faded out.
void draw_bloom_stem(const Aura& aura, const Settings& look, std::int32_t stem, DrawSink& sink);

}  // namespace dori_ui::effects::aura
