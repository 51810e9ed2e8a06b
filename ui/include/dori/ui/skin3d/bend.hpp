#pragma once
// Limbs that bend at the elbow or knee: a limb's box built as an upper and
// a lower slice with vertices at the joint, the rotations of a bend, and
// the deformation that turns the lower half rigidly and blends the upper
// half into the joint; and the four pose transforms of a body part.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dori/ui/scene3d/mesh.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/skin3d/player_model.hpp"

namespace dori_ui::skin3d {

namespace bend {

// The mesh a limb's slices grow, in model space.
struct LimbBuilder {
  model::PartBox part;
  scene3d::Mesh mesh;
};

// Appends the listed faces (each below 6) of a slice hs high at texture
// origin (us, vs), moved by the part's position and y_offset down; texture
// coordinates over 64.
void bend_limb(LimbBuilder& builder, std::span<const int> faces, double us, double vs, double hs, double y_offset);
// The standard limb: the upper six rows with the top, the lower six rows,
// and the bottom cap (40 points, 20 triangles).
scene3d::Mesh limb_mesh(const model::PartBox& part);

using Matrix3 = std::array<std::array<double, 3>, 3>;  // rows; acts on column vectors
Matrix3 multiply(const Matrix3& a, const Matrix3& b);

struct Rotations {
  Matrix3 full;        // B = R_X(angle) R_Z(direction)
  Matrix3 half;        // H, half of B's turn about its axis: H H = B
  Matrix3 correction;  // C = B^-1 H
};
Rotations bend_rotations(double angle, double direction);

// The unbent vertices bent at the joint 6 below the top centre (x, top
// y, z); none: straight, a copy of the unbent ones.
std::vector<float> deform(std::span<const float> unbent, const scene3d::Vec3& top_centre,
                          const std::optional<Rotations>& bend);

}  // namespace bend

// A bendable limb in a scene, its unbent vertices and its last bend.
struct LimbRecord {
  scene3d::MeshId inner = 0;
  std::vector<float> inner_unbent;
  std::optional<scene3d::MeshId> outer;
  std::vector<float> outer_unbent;
  scene3d::Vec3 top_centre{};  // the box's (x, top y, z)
  bool bent = false;
  float angle = 0, direction = 0;
};

// The limb's segmented inner mesh and, when the skin gives one, its outer
// relief, both under the part node with the material (the relief with its
// own palette material).
LimbRecord add_bendable_limb(scene3d::Scene3D& scene, scene3d::SceneNodeId part_node, scene3d::MaterialId material,
                             const model::PartBox& part, const model::SkinPixels* skin);

// A part's pose transforms: a translation, then rotations about Z, Y and X.
using PartPose = std::array<scene3d::TransformId, 4>;
// Appends them to the node: the translation to the pivot, rotations by 0.
PartPose add_part_pivot(scene3d::Scene3D& scene, scene3d::SceneNodeId node, const scene3d::Vec3& pivot);

namespace idle {

// Bends the limb by the angle and direction (radians); nearly 0 both is
// straight. The same bend again, or straight on a straight limb, changes
// nothing.
void apply_limb_bend(scene3d::Scene3D& scene, LimbRecord& limb, float angle, float direction);
// The part's position and its angles about Z, Y and X in degrees.
void apply_part_pose(scene3d::Scene3D& scene, const PartPose& pose, const scene3d::Vec3& position, double z,
                     double y, double x);

}  // namespace idle

}  // namespace dori_ui::skin3d
