#pragma once
// The lookup both picture caches share: a hit hands out the kept picture;
// a miss paints, whitens a flash request and keeps the result.

#include <string>
#include <unordered_map>
#include <utility>

#include "dori/world/mob_art.hpp"

namespace dori_world::mob_art {

using Cache = std::unordered_map<std::string, Picture>;

template <class Painter>
Picture cached(Cache& pictures, std::string name, bool flash, Painter&& paint_it) {
  if (const auto hit = pictures.find(name); hit != pictures.end()) return hit->second;
  Buffer b = paint_it();
  if (flash) b.whiten();
  Picture made = to_picture(b);
  pictures.emplace(std::move(name), made);
  return made;
}

}  // namespace dori_world::mob_art
