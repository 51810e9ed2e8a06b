#pragma once
// Sakura (petals swirling up round the figure, nine five-petal blossoms
// turning on the ground, three spiralling wind streams) and soul (motes
// rising from a ring, three to six wisps with fading tails circling the
// figure, eighteen candle flames on the ground).

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_sakura(Aura& aura, float dt, float size, float density);
void tick_soul(Aura& aura, float dt, float size, float density);

void draw_sakura(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_soul(const Aura& aura, const Settings& look, DrawSink& sink);

// The soul wisps for the look's density: 3 to 6.
std::int32_t soul_wisps(float density);
// Where wisp w of m is at time t.
std::array<float, 3> wisp_point(std::int32_t w, std::int32_t m, float size, float t);

}  // namespace dori_ui::effects::aura
