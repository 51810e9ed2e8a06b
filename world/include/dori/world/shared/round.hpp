#pragma once
// A round of snake or blockfall as the shell sees it: whether it has
// started, whether it is over and for how long.

#include <cstdint>

#include "dori/world/shared/shared.hpp"

namespace dori_world::shared {

struct Round {
  bool started = false;
  bool over = false;
  double since_over = 0;  // seconds since the round ended
  std::int32_t score = 0;
  std::int32_t best = 0;

  void tick(Shared& shared, double dt);
  // Not started, or over for more than 4 s: six idle seconds may close
  // the arcade.
  bool at_rest() const { return !started || (over && since_over > 4); }
};

}  // namespace dori_world::shared
