#pragma once
// Raincloud: a small dark cloud of 16 soft puffs over the head raining on
// the figure; the drops splash on the ground, and every 3.1 s of effect
// time a flash brightens the cloud and a jagged bolt strikes beside the
// figure. The cloud and the bolt are pure functions of the time.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

inline constexpr float kRainCycle = 3.1f;
inline constexpr std::int32_t kCloudPuffs = 16;

// dt is the step of effect time; size and density the look's.
void tick_raincloud(Aura& aura, float dt, float size, float density);
void draw_raincloud(const Aura& aura, const Settings& look, DrawSink& sink);

// Where in its cycle of 3.1 the time is, which cycle, and how bright the
// flash that opens each cycle still is (1 falling to 0 over 0.22).
struct RainFlash {
  float into = 0;
  std::int64_t cycle = 0;
  float flash = 0;
};
RainFlash rain_flash(float t);

}  // namespace dori_ui::effects::aura
