#pragma once
// Where a toxic slime blob is at a time: the three blobs hop round the
// figure once every 0.95 s, a third of a hop apart, airborne for the first
// 70 % of each hop. The tick finds landings with it and the draw places
// the blobs with it.

#include <cstdint>

namespace dori_ui::effects::aura {

struct HopState {
  float x = 0;
  float height = 0;
  float z = 0;
  float phase = 0;  // 0 to 1 within the hop; landed from 0.7
};

// Blob i (0 to 2) at time t for the look's size s.
HopState hop_state(std::int32_t i, float t, float s);

}  // namespace dori_ui::effects::aura
