// The per-thread picture caches of the world drawing.

#include "dori/world/world_game/caches.hpp"

namespace dori_world::world_game::draw {
namespace caches {
namespace {

struct All {
  Keyed walls;
  Keyed decorations;
  Keyed canopies;
  std::vector<Picture> cracks;
};

// Each thread builds its own set on first use, so no lock is needed. A picture painted on one
// thread is not found on another, and clearing or counting touches the calling thread's set alone.
All& all() {
  thread_local All kept;
  return kept;
}

}  // namespace

Keyed& walls() { return all().walls; }
Keyed& decorations() { return all().decorations; }
Keyed& canopies() { return all().canopies; }
std::vector<Picture>& cracks() { return all().cracks; }

}  // namespace caches

void clear_caches() { caches::all() = {}; }

std::size_t cached_bytes() {
  std::size_t bytes = 0;
  const auto add = [&bytes](const Picture& p) {
    // Empty pointers count as nothing. Four bytes go to each pixel, so an 88 by 76 crown adds
    // 26752.
    if (p) bytes += std::size_t{p->width()} * p->height() * 4;
  };
  for (const caches::Keyed* keyed : {&caches::walls(), &caches::decorations(), &caches::canopies()}) {
    for (const auto& [key, picture] : *keyed) add(picture);
  }
  for (const Picture& p : caches::cracks()) add(p);
  return bytes;
}

}  // namespace dori_world::world_game::draw
