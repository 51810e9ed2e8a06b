#pragma once
// The retained scene of one 3-D viewport: nodes, meshes, materials and
// extra transforms in flat arenas addressed by 32-bit indices. Freed node,
// mesh and material slots are handed out again, last freed first;
// transform entries only accumulate. An index outside its arena (or an
// attachment that would make a node its own ancestor) is a programming
// error: it throws, which stops the current UI callback.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::scene3d {

namespace mesh {
struct CornerFrames;  // a mesh's cached tangent frames
class SharedMesh;     // a frozen copy of a mesh and its frames
}
namespace texture {
class Texture;
}

using SceneNodeId = std::uint32_t;
using MeshId = std::uint32_t;
using MaterialId = std::uint32_t;
using TransformId = std::uint32_t;

// A 3 x 4 affine matrix, row by row (m00 m01 m02 tx m10 ... tz); a point p
// maps to M p + t. In a product the right-hand matrix applies first.
using Affine = std::array<double, 12>;
inline constexpr Affine kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

Affine multiply(const Affine& a, const Affine& b);
Vec3 transform_point(const Affine& m, const Vec3& p);
// The right-handed rotation by the angle (degrees) about the axis through
// the pivot; the axis need not be of unit length.
Affine rotation_about(double degrees, const Vec3& pivot, const Vec3& axis);

struct Group {};
struct MeshView {
  std::uint8_t cull_face = 0;  // 0 back, 1 front, 2 none
  MeshId mesh = 0;
  MaterialId material = 0;
};
struct AmbientLight {
  double red = 0, green = 0, blue = 0;
};
struct PointLight {
  double red = 0, green = 0, blue = 0;
  double range = 0;  // scene units
  double constant = 1, linear = 0, quadratic = 0;
};
struct Camera {
  double field_of_view = 30;  // vertical, degrees
  double near = 0.1;
  double far = 1000;
};
// The alternative's index is the kind's tag.
using NodeKind = std::variant<Group, MeshView, AmbientLight, PointLight, Camera>;

struct SceneNode {
  std::vector<SceneNodeId> children;  // in drawing order
  // Applied after the node's own translate, rotate and scale, in order.
  std::vector<TransformId> transforms;
  std::optional<SceneNodeId> parent;
  NodeKind kind;
  Vec3 translate{0, 0, 0};
  Vec3 scale{1, 1, 1};            // about the centre of the node's bounds
  double rotate = 0;              // degrees about rotation_axis through that centre
  Vec3 rotation_axis{0, 0, 1};
  bool visible = true;            // cleared: the subtree is neither drawn nor measured
  bool light_on = true;           // lights only
};

struct Rgba {
  double red = 0, green = 0, blue = 0, alpha = 0;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Shared once it is in a scene; changed only through Scene3D::material_mut.
struct PhongMaterial {
  std::optional<Rgba> specular;  // none: no highlight
  Rgba diffuse{1, 1, 1, 1};
  std::shared_ptr<const texture::Texture> diffuse_map{};
  double specular_power = 32;
  std::shared_ptr<const texture::Texture> self_illumination_map{};
  double opacity = 1;
};

struct NodeTransform {
  enum Kind : std::uint8_t { kTranslate = 0, kRotate = 1, kScale = 2, kAffine = 3 };

  std::uint8_t kind = kTranslate;
  // translate: x y z; rotate: angle, pivot x y z, axis x y z; scale: x y z,
  // pivot x y z; affine: the twelve numbers of the matrix.
  std::array<double, 12> values{};

  static NodeTransform translation(const Vec3& by);
  static NodeTransform rotation(double degrees, const Vec3& pivot, const Vec3& axis);
  static NodeTransform scaling(const Vec3& by, const Vec3& pivot);
  static NodeTransform affine(const Affine& m);
  Affine matrix() const;
};

// How far a subtree reaches from the vertical axis and along it.
struct RadialExtent {
  bool has_value = false;
  double radius = 0;  // largest sqrt(x^2 + z^2)
  double min_y = 0;
  double max_y = 0;
};

struct Scene3D {
  std::vector<SceneNode> nodes;
  std::vector<Mesh> meshes;
  std::vector<std::shared_ptr<const PhongMaterial>> materials;
  std::vector<NodeTransform> transforms;
  std::vector<SceneNodeId> free_nodes;
  std::vector<MeshId> free_meshes;
  std::vector<MaterialId> free_materials;
  // One slot per mesh index, emptied whenever its mesh is freed.
  struct FrameCache {
    std::vector<std::shared_ptr<const mesh::CornerFrames>> slots;
    // A frozen copy of a mesh for frames prepared on another thread, made
    // on the first such frame; dropped with the slot. Shorter than slots
    // until a copy is made.
    std::vector<std::shared_ptr<const mesh::SharedMesh>> copies;
    // The copy a change of the mesh dropped, until the next copy starts its
    // frames from it; dropped when the mesh is freed.
    std::vector<std::shared_ptr<const mesh::SharedMesh>> replaced;
    bool borrowed = false;
  } frame_cache;

  MeshId add_mesh(Mesh mesh);
  MaterialId add_material(PhongMaterial material);
  // A new node of the kind with the default fields, attached nowhere.
  SceneNodeId add_node(NodeKind kind);
  // Makes the child the parent's last child, taking it from its old parent.
  void attach(SceneNodeId parent, SceneNodeId child);
  // Detaches the node, frees a mesh view's mesh and material, and frees the
  // node; its children keep their parent link and are no longer reached.
  void remove_node(SceneNodeId node);
  void release_mesh(MeshId mesh);
  void release_material(MaterialId material);
  // Appends the entry to the arena and its id to the node's list.
  TransformId add_transform(SceneNodeId node, NodeTransform transform);

  // Checked access.
  SceneNode& node(SceneNodeId id);
  const SceneNode& node(SceneNodeId id) const;
  const Mesh& mesh(MeshId id) const;
  // The mesh for change in place; its cached tangent frames are dropped so
  // that the next frame builds them again.
  Mesh& mesh_mut(MeshId id);
  // The material for change: in place while the scene is its only owner,
  // else a copy that the slot then holds (frames already prepared and other
  // scenes keep the old values). Leaves the cached frames alone.
  PhongMaterial& material_mut(MaterialId id);
  const NodeTransform& transform(TransformId id) const;

  // The node's bounds in its own coordinates: a mesh view's mesh, a group's
  // visible children as placed by their local matrices; none for lights,
  // cameras and groups without a visible mesh below.
  std::optional<Box> local_bounds(SceneNodeId id) const;
  // From the node's coordinates to its parent's: translate, then rotate and
  // scale about the centre of its bounds, then its transform list.
  Affine local_transform(SceneNodeId id) const;
  // From the node's coordinates to the top-most ancestor's parent space.
  Affine world_transform(SceneNodeId id) const;
  // Widens the extent by the visible meshes of the subtree seen through m.
  void radial_extent(SceneNodeId id, const Affine& m, RadialExtent& extent) const;

 private:
  // The local matrix with the node's bounds already known when they are.
  Affine local_transform(SceneNodeId id, const std::optional<Box>* known) const;
};

// The box around the eight corners of `box` mapped through m.
Box transform_box(const Affine& m, const Box& box);

}  // namespace dori_ui::scene3d
