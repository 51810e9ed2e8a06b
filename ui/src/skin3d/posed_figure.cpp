/*
 * Builds a figure whose six parts hang on nodes of their own, then poses it by changing
 * transforms, without rebuilding any part. The head and body are plain boxes with relief, while
 * the four limbs are made bendable. pose_figure works on the handles that add_posed_figure stored,
 * so both must keep to the part order of standard_parts.
 */
#include "dori/ui/skin3d/posed_figure.hpp"

#include <numbers>

#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/skin3d/player_model.hpp"

namespace dori_ui::skin3d {

PosedFigure add_posed_figure(scene3d::Scene3D& scene, scene3d::SceneNodeId root, scene3d::MaterialId material,
                             const model::SkinPixels& skin, bool slim) {
  PosedFigure figure;
  const std::array<model::PartBox, 6> parts = model::standard_parts(slim);
  for (std::size_t i = 0; i < 6; ++i) {
    const scene3d::SceneNodeId node = scene.add_node(scene3d::Group{});
    model::PartBox box = parts[i];
    // The box is moved so that the part's pivot falls on the node's origin in x and y.
    box.x -= kPartPivots[i][0];
    box.y -= kPartPivots[i][1];
    if (i < 2) {
      scene3d::add_box_part(scene, node, material, box);
      const model::PartBox one[] = {box};
      if (const auto relief = model::build_player(scene, skin, one)) scene.attach(node, *relief);
    } else {
      figure.limbs[i - 2] = add_bendable_limb(scene, node, material, box, &skin);
    }
    figure.poses[i] = add_part_pivot(scene, node, kPartPivots[i]);
    figure.nodes[i] = node;
    scene.attach(root, node);
  }
  return figure;
}

void pose_figure(scene3d::Scene3D& scene, PosedFigure& figure, const dori_core::data::emotes::Pose& pose,
                 const std::optional<dori_core::data::emotes::LimbBends>& bends) {
  for (std::size_t l = 0; l < 4; ++l) {
    idle::apply_limb_bend(scene, figure.limbs[l], bends ? (*bends)[l * 2] : 0.0f, bends ? (*bends)[l * 2 + 1] : 0.0f);
  }
  constexpr double kDegrees = 180 / std::numbers::pi;
  for (std::size_t i = 0; i < 6; ++i) {
    // Six floats a part: three for position, then three angles in radians, handed on in reverse
    // order as degrees. Part 5 reads floats 30 to 35.
    const float* p = &pose[i * 6];
    idle::apply_part_pose(scene, figure.poses[i], {p[0], p[1] + kPoseToScene, p[2]}, p[5] * kDegrees,
                          p[4] * kDegrees, p[3] * kDegrees);
  }
}

}  // namespace dori_ui::skin3d
