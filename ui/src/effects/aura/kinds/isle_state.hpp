#pragma once
// Where a floating island is at a time: five islands circle the figure at
// a quarter radian a second at heights of their own, bobbing gently. The
// tick drops crumbs from under them and the draw builds them there.

#include <cstdint>

namespace dori_ui::effects::aura {

struct IsleState {
  float x = 0;
  float y = 0;
  float z = 0;
  float radius = 0;
};

// Island k (0 to 4) at time t for the look's size s.
IsleState isle_state(std::int32_t k, float t, float s);

}  // namespace dori_ui::effects::aura
