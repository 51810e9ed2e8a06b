#pragma once
// Void (a dark pool, two counter-turning dashed rings, six pulsing orbs and
// motes that spiral in from a wide circle) and inferno (a ring of flames
// round the feet, an occasional spark, flickering glows on the ground and
// the body).

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_void(Aura& aura, float dt, float size, float density);
void tick_inferno(Aura& aura, float dt, float size, float density);

void draw_void(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_inferno(const Aura& aura, const Settings& look, DrawSink& sink);

// `count` dashes of a flat ring of that radius at that height, turned by
// `rotation`; each covers 62 % of its step, a brightness wave runs round.
void dashed_ring(const Aura& aura, DrawSink& sink, std::int32_t color, std::int32_t count, float radius,
                 float rotation, float width, float height);

}  // namespace dori_ui::effects::aura
