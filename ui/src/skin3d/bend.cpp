/*
 * Gives box-shaped limbs a joint in the middle and each part a set of pose transforms.
 * add_bendable_limb places the meshes and keeps a copy of their straight points. apply_limb_bend
 * turns the angles into rotations and deforms that copy again for each new bend, so rounding
 * errors do not build up. The inner mesh and the optional outer relief go through the same
 * rotations and so stay together.
 */
#include "dori/ui/skin3d/bend.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/skin3d/model.hpp"

namespace dori_ui::skin3d {

namespace bend {

namespace {

// Also the length of the lower half, so the bend fits a limb 12 units high.
constexpr double kJoint = 6;  // the joint lies this far below the top

// The angles here and in rotation_z are radians.
Matrix3 rotation_x(double a) { return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}}; }
Matrix3 rotation_z(double a) { return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }
// For a rotation matrix the transpose is the inverse, which bend_rotations relies on.
Matrix3 transposed(const Matrix3& m) {
  Matrix3 t{};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) t[r][c] = m[c][r];
  }
  return t;
}
scene3d::Vec3 apply(const Matrix3& m, const scene3d::Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The unit quaternion (w, x, y, z) of a rotation matrix, w not negative.
std::array<double, 4> quaternion_of(const Matrix3& m) {
  // Each branch divides by a component that is large for its kind of matrix, so s stays clear of
  // zero. The identity has trace 3, s is 4 and the result is (1, 0, 0, 0).
  const double trace = m[0][0] + m[1][1] + m[2][2];
  std::array<double, 4> q{};
  if (trace > 0) {
    const double s = std::sqrt(trace + 1) * 2;
    q = {s / 4, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const double s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {(m[2][1] - m[1][2]) / s, s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
  } else if (m[1][1] > m[2][2]) {
    const double s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s};
  } else {
    const double s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4};
  }
  // q and -q stand for the same rotation. A w of 0 or more makes the halving in bend_rotations
  // follow the shorter way round.
  if (q[0] < 0) {
    for (double& c : q) c = -c;
  }
  return q;
}

// Expects a unit quaternion; any other length would give a matrix that also scales.
Matrix3 matrix_of(const std::array<double, 4>& q) {
  const auto [w, x, y, z] = q;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

}  // namespace

void bend_limb(LimbBuilder& builder, std::span<const int> faces, double us, double vs, double hs, double y_offset) {
  const model::PartBox& p = builder.part;
  const std::array<model::BoxFace, 6> all = model::box_faces(us, vs, p.w, hs, p.d);
  for (int index : faces) {
    model::append_box_face(builder.mesh, all.at(static_cast<std::size_t>(index)), {p.x, p.y + y_offset, p.z}, 64, 64);
  }
}

scene3d::Mesh limb_mesh(const model::PartBox& part) {
  LimbBuilder b{part, {}};
  // Face 1 is left out here, and faces 0 and 1 below, so no faces lie inside the limb at the
  // joint.
  static constexpr int kUpper[] = {0, 2, 3, 4, 5};
  static constexpr int kLower[] = {2, 3, 4, 5};
  static constexpr int kCap[] = {1};
  bend_limb(b, kUpper, part.u, part.v, kJoint, 0);
  // The lower half reads the texture 6 rows further down: a part.v of 16 becomes 22, which
  // continues the upper half's picture.
  bend_limb(b, kLower, part.u, part.v + kJoint, kJoint, kJoint);
  // A box of no height, moved down by 12, leaves face 1 lying as the closing face at the end of
  // the limb.
  bend_limb(b, kCap, part.u, part.v, 0, 2 * kJoint);
  // A member of a local is not moved on return by itself; without std::move the mesh would be
  // copied.
  return std::move(b.mesh);
}

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 out{};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      for (std::size_t k = 0; k < 3; ++k) out[r][c] += a[r][k] * b[k][c];
    }
  }
  return out;
}

Rotations bend_rotations(double angle, double direction) {
  Rotations r;
  // Vectors are multiplied from the right, so the turn about z acts first and the one about x
  // second.
  r.full = multiply(rotation_x(angle), rotation_z(direction));
  std::array<double, 4> q = quaternion_of(r.full);
  // For 90 degrees about x, (0.707, 0.707, 0, 0) becomes (1.707, 0.707, 0, 0), and divided by its
  // length (0.924, 0.383, 0, 0), which is 45 degrees. As w was not negative, the length is at
  // least 1.
  q[0] += 1;  // half the turn: the normalised sum with the identity
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& c : q) c /= len;
  r.half = matrix_of(q);
  // Chosen so that full times correction equals half. The lower half thus begins at the joint with
  // exactly the cross-section the upper half ends with, and no gap opens.
  r.correction = multiply(transposed(r.full), r.half);
  return r;
}

std::vector<float> deform(std::span<const float> unbent, const scene3d::Vec3& top_centre,
                          const std::optional<Rotations>& bend) {
  std::vector<float> out(unbent.begin(), unbent.end());
  // No rotations means a straight limb: the unchanged points go back into the mesh.
  if (!bend) return out;
  const double cx = top_centre[0], ty = top_centre[1], cz = top_centre[2];
  const double j = ty + kJoint;
  for (std::size_t i = 0; i + 2 < out.size(); i += 3) {
    const double x = unbent[i], y = unbent[i + 1], z = unbent[i + 2];
    const double dx = x - cx, dz = z - cz;
    scene3d::Vec3 v{};
    if (y <= j) {
      // k runs from 0 at the top, where the point stays put, to 1 at the joint, where the
      // cross-section has made half the turn. A point above the top has a negative k and continues
      // the same line.
      const double k = (y - ty) / kJoint;
      const scene3d::Vec3 p = apply(bend->half, {dx, 0, dz});
      v = {x + k * (cx + p[0] - x), ty + k * (j + p[1] - ty), z + k * (cz + p[2] - z)};
    } else {
      // At the joint k is 0 and the point starts from the corrected cross-section. At the far end
      // k is 1, l is the straight offset (dx, 6, dz), and that end makes the full turn as a rigid
      // piece.
      const double k = (y - j) / kJoint;
      const scene3d::Vec3 q = apply(bend->correction, {dx, 0, dz});
      const scene3d::Vec3 l{q[0] + k * (dx - q[0]), q[1] + k * (kJoint - q[1]), q[2] + k * (dz - q[2])};
      const scene3d::Vec3 b = apply(bend->full, l);
      v = {cx + b[0], j + b[1], cz + b[2]};
    }
    for (std::size_t k = 0; k < 3; ++k) out[i + k] = static_cast<float>(v[k]);
  }
  return out;
}

}  // namespace bend

LimbRecord add_bendable_limb(scene3d::Scene3D& scene, scene3d::SceneNodeId part_node, scene3d::MaterialId material,
                             const model::PartBox& part, const model::SkinPixels* skin) {
  LimbRecord limb;
  scene3d::Mesh inner = bend::limb_mesh(part);
  // Copied before the mesh is moved into the scene, as the straight shape every later bend starts
  // from.
  limb.inner_unbent = inner.points;
  limb.inner = scene.add_mesh(std::move(inner));
  scene.attach(part_node, scene.add_node(scene3d::MeshView{2, limb.inner, material}));
  if (skin) {
    const model::PartBox one[] = {part};
    // Without a skin or a relief, limb.outer stays empty and apply_limb_bend bends the inner mesh
    // alone.
    if (const auto relief = model::build_player(scene, *skin, one)) {
      const scene3d::MeshId mesh = std::get<scene3d::MeshView>(scene.node(*relief).kind).mesh;
      limb.outer = mesh;
      limb.outer_unbent = scene.mesh(mesh).points;
      scene.attach(part_node, *relief);
    }
  }
  limb.top_centre = {part.x, part.y, part.z};
  return limb;
}

PartPose add_part_pivot(scene3d::Scene3D& scene, scene3d::SceneNodeId node, const scene3d::Vec3& pivot) {
  // Braced initialisers run from left to right, so the transforms are added as translation, z, y,
  // x. apply_part_pose addresses them by these positions, so both orders must change together.
  return {scene.add_transform(node, scene3d::NodeTransform::translation(pivot)),
          scene.add_transform(node, scene3d::NodeTransform::rotation(0, {0, 0, 0}, {0, 0, 1})),
          scene.add_transform(node, scene3d::NodeTransform::rotation(0, {0, 0, 0}, {0, 1, 0})),
          scene.add_transform(node, scene3d::NodeTransform::rotation(0, {0, 0, 0}, {1, 0, 0}))};
}

namespace idle {

void apply_limb_bend(scene3d::Scene3D& scene, LimbRecord& limb, float angle, float direction) {
  const bool straight = std::abs(angle) < 0.0001f && std::abs(direction) < 0.0001f;
  // The meshes already hold the straight points, so an unbent limb costs nothing per frame. A limb
  // that was bent passes this test once and gets its straight points back.
  if (straight && !limb.bent) return;
  // The exact comparison is enough: it only has to spot a pose passed in unchanged.
  if (!straight && limb.bent && angle == limb.angle && direction == limb.direction) return;
  limb.bent = !straight;
  limb.angle = angle;
  limb.direction = direction;
  const std::optional<bend::Rotations> r =
      straight ? std::nullopt : std::optional(bend::bend_rotations(angle, direction));
  scene.mesh_mut(limb.inner).points = bend::deform(limb.inner_unbent, limb.top_centre, r);
  if (limb.outer) scene.mesh_mut(*limb.outer).points = bend::deform(limb.outer_unbent, limb.top_centre, r);
}

void apply_part_pose(scene3d::Scene3D& scene, const PartPose& pose, const scene3d::Vec3& position, double z,
                     double y, double x) {
  // Replaces the values in the existing slots rather than adding transforms, so the pose can be
  // set on every frame.
  scene.transforms.at(pose[0]) = scene3d::NodeTransform::translation(position);
  scene.transforms.at(pose[1]) = scene3d::NodeTransform::rotation(z, {0, 0, 0}, {0, 0, 1});
  scene.transforms.at(pose[2]) = scene3d::NodeTransform::rotation(y, {0, 0, 0}, {0, 1, 0});
  scene.transforms.at(pose[3]) = scene3d::NodeTransform::rotation(x, {0, 0, 0}, {1, 0, 0});
}

}  // namespace idle

}  // namespace dori_ui::skin3d
