#pragma once
// The world drawing's per-thread picture caches: back walls by wall id,
// decorations by kind, the four crack stages and the tree crowns by
// variant. Each key is painted once; `clear_caches` empties them all.

#include <cstdint>
#include <map>
#include <vector>

#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw::caches {

using Keyed = std::map<std::uint32_t, Picture>;

Keyed& walls();
Keyed& decorations();
Keyed& canopies();
std::vector<Picture>& cracks();

template <typename Paint>
Picture find_or_paint(Keyed& cache, std::uint32_t key, Paint&& paint) {
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  return cache.emplace(key, paint()).first->second;
}

}  // namespace dori_world::world_game::draw::caches
