#pragma once
// The icon pictures that are more than one call of the kit: textured tiles
// with a grain of their own, framed sprites and hand-placed sprites. Each
// paints into an empty buffer with the icon's generator.

#include <cstdint>

#include "dori/world/items/kit.hpp"

namespace dori_world::items::pictures {

using Random = java::SplittableRandom;

// Textured tiles.
void bark(Pixels& p, Random& r, bool cut_ends);
void leaves(Pixels& p, Random& r);
void bedrock(Pixels& p, Random& r);
void foundry_plate(Pixels& p, Random& r);
void spire_stone(Pixels& p, Random& r);
void lava(Pixels& p, Random& r);
void water(Pixels& p, Random& r);
void sand(Pixels& p, Random& r);
void sandstone(Pixels& p, Random& r);
void snow(Pixels& p, Random& r);
void ice(Pixels& p, Random& r);
void roof_tiles(Pixels& p, Random& r);
void cloth(Pixels& p, Random& r);
void sealed_door(Pixels& p, Random& r);
void crumbling_stone(Pixels& p, Random& r);
void trap(Pixels& p, Random& r);
void pressure_plate(Pixels& p, Random& r);
void gate(Pixels& p, Random& r);
void crate(Pixels& p, Random& r);

// Framed sprites.
void rune_slab(Pixels& p, Random& r, bool lit);
void tablet(Pixels& p, Random& r);
void chest(Pixels& p, Random& r, bool open);
void workbench(Pixels& p, Random& r);
void platform(Pixels& p, Random& r);
void map(Pixels& p, Random& r, std::uint32_t mark);

// Fixed sprites.
void torch(Pixels& p);
void key(Pixels& p);
void spikes(Pixels& p);
void lever(Pixels& p, bool pulled);
void anvil(Pixels& p);
void thornstalk(Pixels& p);
void brazier(Pixels& p, bool lit);
void stick(Pixels& p);
void sinew(Pixels& p);
void arrow(Pixels& p);
void potion(Pixels& p, std::uint32_t liquid);
void heart(Pixels& p);
void feather(Pixels& p);
void maul(Pixels& p);

}  // namespace dori_world::items::pictures
