#pragma once
// The pieces the animation builders of the Ui share.

#include <optional>
#include <vector>

#include "dori/ui/anim/animation.hpp"

namespace dori_ui::anim {

// An x and a y value, each of them open.
struct Axes {
  std::optional<double> x;
  std::optional<double> y;
};

// A key frame at 0 with the start values (Linear) when there are any, and
// one at the duration with the end values (the interpolator given).
std::vector<KeyFrame> make_key_frames(std::vector<KeyValue> start, std::vector<KeyValue> end,
                                      const Interpolator& interpolator, double duration);

}  // namespace dori_ui::anim
