#pragma once
// Dragon: two long serpentine dragons, a light one (0) and a dark one (1),
// winding round the figure on wavy, bobbing orbits. Each is drawn afresh
// every frame from the time as a spine of 43 points with a glowing body, a
// dotted ridge, a three-pronged tail fin, a snout, eyes, horns and waving
// whiskers; both breathe fire ahead of their snouts and leave embers on
// the path they flew.

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

inline constexpr std::int32_t kDragonSpine = 43;

// dt is the step of effect time; size and density the look's.
void tick_dragon(Aura& aura, float dt, float size, float density);
// The ground under both dragons, then the light and the dark dragon.
void draw_dragon(const Aura& aura, const Settings& look, DrawSink& sink);
// One dragon, d 0 or 1.
void draw_dragon_body(const Aura& aura, std::int32_t color, DrawSink& sink, std::int32_t d, float size);

// Where dragon d's head is at time t, circling at a mean distance of radius.
std::array<float, 3> dragon_pos(std::int32_t d, float t, float radius);

}  // namespace dori_ui::effects::aura
