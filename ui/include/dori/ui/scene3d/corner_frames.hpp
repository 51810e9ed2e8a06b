#pragma once
// Tangent frames of a mesh's triangle corners: smoothed normals, tangents
// and bitangents, welded where neighbouring corners agree. They depend on
// the mesh alone, so a scene builds them once per mesh and keeps them until
// the mesh changes.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::scene3d {
struct Scene3D;
using MeshId = std::uint32_t;
}  // namespace dori_ui::scene3d

namespace dori_ui::scene3d::mesh {

struct CornerFrame {
  std::uint32_t present = 0;  // 1 for a corner of a valid triangle
  std::array<float, 3> tangent{};
  std::array<float, 3> bitangent{};
  std::array<float, 3> normal{};

  friend bool operator==(const CornerFrame&, const CornerFrame&) = default;
};

// One entry per face corner, three per triangle, in face order; the corners
// of a triangle with repeated or out-of-range points are absent (all zero).
struct CornerFrames {
  std::vector<CornerFrame> corners;
};

struct Frame {
  Vec3 normal{};
  Vec3 tangent{};
  Vec3 bitangent{};
};

CornerFrames build_corner_frames(const Mesh& mesh);
// The cached frames of the mesh, built and cached first when the slot is
// empty.
std::shared_ptr<const CornerFrames> corner_frames(Scene3D& scene, MeshId mesh);
// The mesh's cached frames; none while the slot is empty. Never builds.
std::shared_ptr<const CornerFrames> cached_corner_frames(const Scene3D& scene, MeshId mesh);
// The mesh's shared frozen copy, made and cached first when there is none:
// the scene's later changes to the mesh leave it alone.
std::shared_ptr<const Mesh> shared_copy(Scene3D& scene, MeshId mesh);
// Makes tangent and bitangent perpendicular to the normal and to each other,
// turning both by the same angle; the normal is made of unit length.
Frame orthonormalize_frame(const Vec3& normal, const Vec3& tangent, const Vec3& bitangent);

}  // namespace dori_ui::scene3d::mesh
