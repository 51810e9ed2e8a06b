#pragma once
// Heartbeat (a glow that beats like a heart, eight hearts circling the
// chest, rising hearts), aurora (thirty swaying light curtains on a ring,
// slow rising motes) and hologram (a projector of hexagons, pillars,
// rising and sweeping rings and glyph panels, with fast rising specks).

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_heartbeat(Aura& aura, float dt, float size, float density);
void tick_aurora(Aura& aura, float dt, float size, float density);
void tick_hologram(Aura& aura, float dt, float size, float density);

void draw_heartbeat(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_aurora(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_hologram(const Aura& aura, const Settings& look, DrawSink& sink);

// Six lines of a flat hexagon at height 0.04, its corners on the circle of
// `radius` at rotation + k x pi / 3.
void hex_ring(DrawSink& sink, std::uint32_t color, float radius, float rotation, float alpha, float width);

// The heart's beat at that time: a strong pulse 0.05 s and a weaker one
// 0.3 s into every 1.1 s.
float heart_beat(float time);
// The glyph (8 to 23) of hologram panel i at that time, three steps a second.
std::int32_t hologram_glyph(std::int32_t panel, float time);

}  // namespace dori_ui::effects::aura
