#pragma once
// Tangent frames of a mesh's triangle corners: smoothed normals, tangents
// and bitangents, welded where neighbouring corners agree. They depend on
// the mesh alone, so a scene builds them once per mesh and keeps them until
// the mesh changes; a mesh changed in part has them built again in part.
// The work is linear in the corners, however many share a point.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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

  friend bool operator==(const CornerFrames&, const CornerFrames&) = default;
};

struct Frame {
  Vec3 normal{};
  Vec3 tangent{};
  Vec3 bitangent{};
};

CornerFrames build_corner_frames(const Mesh& mesh);
// The same frames, built from those of an earlier state of the mesh: only
// the points of triangles that moved, or whose new texture coordinates
// changed their face frame, are built again. Other faces, smoothing groups
// or point counts build them all.
CornerFrames build_corner_frames(const Mesh& mesh, const Mesh& before, const CornerFrames& frames_before);
// The normal, tangent and bitangent of a triangle whose points are valid.
Frame face_frame(const Mesh& mesh, std::size_t triangle);

// A frozen copy of a scene's mesh for frames prepared on other threads,
// its box, worked out as it is made, and its frames, built once by whoever
// first needs them and kept for every later frame of the copy. A copy made
// after a change starts from the frames of the one before it.
class SharedMesh {
 public:
  // `before`: the copy this one replaces, none for the first.
  SharedMesh(Mesh mesh, std::shared_ptr<const SharedMesh> before);
  SharedMesh(const SharedMesh&) = delete;
  SharedMesh& operator=(const SharedMesh&) = delete;

  const Mesh& mesh() const { return mesh_; }
  // The mesh's bounds(): the idle steps measure how far each picture moves
  // by it, thirty times a second.
  const std::optional<Box>& bounds() const { return bounds_; }
  // The frames once built; none before. Never builds.
  std::shared_ptr<const CornerFrames> built() const;
  // The frames, built first when no one has: from the copy before's when
  // it has them.
  std::shared_ptr<const CornerFrames> frames() const;
  // What a copy made after a change starts from: this one once its frames
  // are built, else the one it starts from.
  static std::shared_ptr<const SharedMesh> start_for_next(std::shared_ptr<const SharedMesh> copy);

 private:
  const Mesh mesh_;
  const std::optional<Box> bounds_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const CornerFrames> frames_;
  mutable std::shared_ptr<const SharedMesh> before_;  // built; dropped once these frames are
};

// The cached frames of the mesh, built and cached first when the slot is
// empty.
std::shared_ptr<const CornerFrames> corner_frames(Scene3D& scene, MeshId mesh);
// The mesh's cached frames; none while the slot is empty. Never builds.
std::shared_ptr<const CornerFrames> cached_corner_frames(const Scene3D& scene, MeshId mesh);
// The mesh's shared frozen copy, made and cached first when there is none
// (copying the mesh, building nothing): the scene's later changes to the
// mesh leave it alone.
std::shared_ptr<const SharedMesh> shared_copy(Scene3D& scene, MeshId mesh);
// Makes tangent and bitangent perpendicular to the normal and to each other,
// turning both by the same angle; the normal is made of unit length.
Frame orthonormalize_frame(const Vec3& normal, const Vec3& tangent, const Vec3& bitangent);

}  // namespace dori_ui::scene3d::mesh
