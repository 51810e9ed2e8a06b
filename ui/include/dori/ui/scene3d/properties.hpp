#pragma once
// Value-animation targets that write the animated value into a scene node
// of a SubScene and ask for a frame.

#include <cstdint>
#include <memory>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/scene3d/view.hpp"

namespace dori_ui::scene3d::view {

// Stores each value in the cell and makes it the node's translate y.
anim::Target translate_y_target(std::shared_ptr<SubScene> sub, SceneNodeId node, std::shared_ptr<double> cell);
// Replaces one component (axis 0, 1 or 2) of the shared scale triple by
// each value and makes the whole triple the node's scale.
anim::Target scale_axis_target(std::shared_ptr<SubScene> sub, SceneNodeId node, std::shared_ptr<Vec3> scale,
                               std::uint8_t axis);

}  // namespace dori_ui::scene3d::view
