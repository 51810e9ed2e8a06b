#pragma once
// Galaxy (a two-armed spiral of clouds and up to 220 stars on the ground,
// dust turning with it, shooting stars streaking round the figure),
// crystal (four to twelve shards floating and glinting in a ring, shedding
// sparks, twelve small crystals on the ground) and butterfly (two to eight
// butterflies flapping along looping paths, shedding dust). Their shapes
// come from an index and the time alone, the same in every aura.

#include <array>
#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects::aura {

// dt is the step of effect time; size and density the look's.
void tick_galaxy(Aura& aura, float dt, float size, float density);
void tick_crystal(Aura& aura, float dt, float size, float density);
void tick_butterfly(Aura& aura, float dt, float size, float density);

void draw_galaxy(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_crystal(const Aura& aura, const Settings& look, DrawSink& sink);
void draw_butterfly(const Aura& aura, const Settings& look, DrawSink& sink);

// The centre of shard i of n at the aura's time.
std::array<float, 3> shard_point(const Aura& aura, std::int32_t i, std::int32_t n, float size);
// Where butterfly i is at time t.
std::array<float, 3> butterfly_point(std::int32_t i, float size, float t);

// How many of each the density gives: shards 4 to 12, butterflies 2 to 8,
// stars 40 to 220.
std::int32_t crystal_shards(float density);
std::int32_t butterflies(float density);
std::int32_t galaxy_stars(float density);

}  // namespace dori_ui::effects::aura
