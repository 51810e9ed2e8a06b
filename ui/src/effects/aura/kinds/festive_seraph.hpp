#pragma once
// Festive (snow falling round a little tree: a spiral garland with
// blinking bulbs, six hanging ornaments and a star above the head) and
// seraph (a halo with six gems, soft light rays, a ring on the ground,
// feathers drifting down and rising sparkles).

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// The festive bulbs in turn along the garland: red, gold, green, blue.
inline constexpr std::array<std::uint32_t, 4> FESTIVE_LIGHTS = {0xFF3B3B, 0xFFD24D, 0x3BD16F, 0x4D8CFF};

// dt is the step of effect time; size and density the look's.
void tick_festive(Aura& aura, float dt, float size, float density);
void tick_seraph(Aura& aura, float dt, float size, float density);

void draw_festive(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_seraph(const Aura& aura, const Settings& look, DrawSink& sink);

// The height of the festive star: on the head up to a size of about 0.94,
// rising with the size beyond.
float festive_star_height(float size);

}  // namespace dori_ui::effects::aura
