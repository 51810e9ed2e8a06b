#pragma once
// A player figure whose six parts each hang from their own pivot: the head
// and body as boxes with their outer-layer relief, the four limbs bendable,
// every part with its pose transforms; and the pose of an emote frame put
// onto it.

#include <array>
#include <optional>

#include "dori/core/data/emotes/animation.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/skin3d/bend.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"

namespace dori_ui::skin3d {

// Where each part turns (scene units): the neck, the shoulders and hips.
inline constexpr std::array<scene3d::Vec3, 6> kPartPivots{
    {{0, -8, 0}, {0, -8, 0}, {-5, -6, 0}, {5, -6, 0}, {-1.9, 4, 0}, {1.9, 4, 0}}};
// Emote poses measure y from the neck, the scene from the shoulders' top.
inline constexpr double kPoseToScene = -8;

struct PosedFigure {
  std::array<scene3d::SceneNodeId, 6> nodes{};
  std::array<PartPose, 6> poses{};
  std::array<LimbRecord, 4> limbs{};
};

// The six part nodes in table order under the root, each part built at
// (position - pivot) in its node and placed at its pivot.
PosedFigure add_posed_figure(scene3d::Scene3D& scene, scene3d::SceneNodeId root, scene3d::MaterialId material,
                             const model::SkinPixels& skin, bool slim);

// Bends the limbs by the bends (straight without) and sets each part to
// the pose's pivot (moved into scene units) and turns: z, y, then x.
void pose_figure(scene3d::Scene3D& scene, PosedFigure& figure, const dori_core::data::emotes::Pose& pose,
                 const std::optional<dori_core::data::emotes::LimbBends>& bends);

}  // namespace dori_ui::skin3d
