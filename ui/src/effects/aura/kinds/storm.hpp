#pragma once
// Storm: short-lived lightning bolts round the figure, each a jagged line
// of six segments from one angle and height to another that strikes with
// a flash and four sparks, and a faint flicker over the body.

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// One bolt. The frame step ages it and drops it once `age` reaches `life`.
struct StormBolt {
  float angle0 = 0;  // start angle round the figure
  float height0 = 0;
  float angle1 = 0;
  float height1 = 0;  // where it strikes
  float age = 0;
  float life = 0;
  std::int64_t seed = 0;  // of its jitter, and its tint
};

// dt is the step of effect time; size and density the look's.
void tick_storm(Aura& aura, float dt, float size, float density);
void draw_storm(const Aura& aura, const Settings& look, DrawSink& sink);

// The bolt's seven points for the look's size: its ends exact, the inner
// five jittered from its seed and age (a new shape every 1/30 s of age),
// then its flicker.
struct BoltShape {
  std::array<std::array<float, 3>, 7> points{};
  float flicker = 0;
};
BoltShape bolt_shape(const StormBolt& bolt, float size);

}  // namespace dori_ui::effects::aura
