/*
 * Builds the meshes, materials, lights and small scenes for boxes, capes and a party hat, and
 * renders a cape or a given scene to an image. The add functions put their parts into the caller's
 * scene; the cape and the hat come back as groups attached to nothing, so the caller must attach
 * them. `cape_picture_frame` shows the whole path: it adds a cape, sets its tilt, hangs it with
 * lights and a camera under one root and prepares the frame that `render_cape_picture` draws.
 */
#include "dori/ui/scene3d/blocks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::scene3d {

namespace {

constexpr double kFar = std::numeric_limits<double>::max();

SceneNodeId add_child(Scene3D& scene, SceneNodeId parent, NodeKind kind, const Vec3& at = {0, 0, 0}) {
  const SceneNodeId id = scene.add_node(std::move(kind));
  scene.node(id).translate = at;
  scene.attach(parent, id);
  return id;
}

PhongMaterial textured(std::shared_ptr<const texture::Texture> map) {
  PhongMaterial m;
  m.diffuse_map = std::move(map);
  return m;
}

// Point 0 is the tip at `y - 7.5`; points 1 to 25 are the rim of radius 3.1 at `y`. The rim's
// first place is there twice, so that the texture's u runs on to 1 at the seam instead of falling
// back to 0. The base stays open.
Mesh cone(double y) {
  Mesh mesh;
  mesh.points = {0, static_cast<float>(y - 7.5), 0};
  mesh.tex_coords = {0.5f, 0};
  for (int j = 0; j <= 24; ++j) {
    const double a = j * 2 * std::numbers::pi / 24;
    mesh.points.insert(mesh.points.end(), {static_cast<float>(3.1 * std::cos(a)), static_cast<float>(y),
                                           static_cast<float>(3.1 * std::sin(a))});
    mesh.tex_coords.insert(mesh.tex_coords.end(), {static_cast<float>(j / 24.0), 1});
  }
  // Each corner uses the same index for its point and its texture coordinate. The last face, j =
  // 23, takes 0, 25 and 24, so it ends on the repeated rim point.
  for (std::int32_t j = 0; j < 24; ++j) mesh.faces.insert(mesh.faces.end(), {0, 0, j + 2, j + 2, j + 1, j + 1});
  return mesh;
}

// A ball of radius 0.9 from 33 rings of 64 points, where the first and last ring shrink to the
// poles.
Mesh pom_pom() {
  Mesh mesh;
  for (int k = 0; k <= 32; ++k) {
    const double ring = k * std::numbers::pi / 32;
    for (int m = 0; m < 64; ++m) {
      const double a = m * 2 * std::numbers::pi / 64;
      mesh.points.insert(mesh.points.end(), {static_cast<float>(0.9 * std::sin(ring) * std::cos(a)),
                                             static_cast<float>(-0.9 * std::cos(ring)),
                                             static_cast<float>(0.9 * std::sin(ring) * std::sin(a))});
    }
  }
  // One texture coordinate serves every corner, so no seam is needed and the rings can close on
  // their own first point.
  mesh.tex_coords = {0, 0};
  for (std::int32_t k = 0; k < 32; ++k) {
    for (std::int32_t m = 0; m < 64; ++m) {
      // At m = 63 this is 0: for k = 0 the two triangles then use points 63, 127, 0 and 0, 127,
      // 64.
      const std::int32_t next = (m + 1) % 64;
      const std::int32_t a = 64 * k + m, b = 64 * (k + 1) + m, c = 64 * k + next, e = 64 * (k + 1) + next;
      mesh.faces.insert(mesh.faces.end(), {a, 0, b, 0, c, 0, c, 0, b, 0, e, 0});
      mesh.smoothing_groups.insert(mesh.smoothing_groups.end(), {1, 1});
    }
  }
  return mesh;
}

}  // namespace

// Gives the units in which the cape's texture coordinates are measured. The ratio is tested by
// cross products in 64 bits, so it neither rounds nor overflows: 44 by 34 gives 748 on both sides
// and thus 22 by 17. Other pictures count as 64 wide, so 128 by 64 gives 64 by 32; a width of 0 is
// divided by as 1.
std::pair<double, double> cape_layout(std::uint32_t width, std::uint32_t height) {
  if (std::uint64_t{width} * 17 == std::uint64_t{height} * 22) return {22, 17};
  return {64, 64.0 * height / std::max<std::uint32_t>(width, 1)};
}

SceneNodeId add_box_part(Scene3D& scene, SceneNodeId parent, MaterialId material, const BoxPart& part) {
  const MeshId mesh = scene.add_mesh(skin3d::model::box_mesh(part.u, part.v, part.w, part.h, part.d, 64, 64));
  return add_child(scene, parent, MeshView{2, mesh, material}, {part.x, part.y, part.z});
}

CapeParts add_cape(Scene3D& scene, skin3d::RgbaFrame picture, std::uint32_t texture_size) {
  const auto [tex_w, tex_h] = cape_layout(picture.width, picture.height);
  CapeParts parts;
  const MeshId mesh = scene.add_mesh(skin3d::model::box_mesh(0, 0, 10, 16, 1, tex_w, tex_h));
  parts.material = scene.add_material(textured(skin3d::cape_texture(picture, texture_size)));
  parts.view = scene.add_node(MeshView{2, mesh, parts.material});
  scene.add_transform(parts.view, NodeTransform::translation({0, 0, 0.5}));
  scene.add_transform(parts.view, NodeTransform::rotation(180, {0, 0, 0}, {0, 1, 0}));
  parts.group = scene.add_node(Group{});
  scene.attach(parts.group, parts.view);
  scene.add_transform(parts.group, NodeTransform::translation({0, -8, 2.05}));
  // The index is kept so that a caller can replace this transform in place, as
  // `cape_picture_frame` does.
  parts.tilt = scene.add_transform(parts.group, NodeTransform::rotation(9, {0, 0, 0}, {1, 0, 0}));
  return parts;
}

void add_viewer_lights(Scene3D& scene, SceneNodeId parent) {
  const double ambient = 150.0 / 255.0;
  add_child(scene, parent, AmbientLight{ambient, ambient, ambient});
  add_child(scene, parent, PointLight{0.52, 0.52, 0.52, kFar, 1, 0, 0}, {-120, -120, -120});
  add_child(scene, parent, PointLight{0.26, 0.26, 0.26, kFar, 1, 0, 0}, {120, -48, -120});
}

// Diagonal stripes 8 pixels wide. The 64 * r within 65 * r adds a multiple of 4 after the shift
// and drops out of the mask, so the colour depends on c + r: pixel 8 of row 0 and pixel 7 of row 1
// both get colour 1. The pattern repeats every 32 pixels and so meets itself at the cone's seam.
std::vector<std::uint32_t> party_hat_stripes() {
  static constexpr std::uint32_t kColours[] = {0xFFFF4D6D, 0xFFFFD84D, 0xFF4DC9FF, 0xFF9D6BFF};
  std::vector<std::uint32_t> pixels(64 * 64);
  for (std::uint32_t r = 0; r < 64; ++r) {
    for (std::uint32_t c = 0; c < 64; ++c) pixels[r * 64 + c] = kColours[((c + 65 * r) >> 3) & 3];
  }
  return pixels;
}

SceneNodeId add_party_hat(Scene3D& scene, double y) {
  const std::vector<std::uint32_t> stripes = party_hat_stripes();
  const SceneNodeId group = scene.add_node(Group{});
  const MaterialId cone_material = scene.add_material(textured(texture::from_image(64, 64, stripes)));
  add_child(scene, group, MeshView{2, scene.add_mesh(cone(y)), cone_material});
  PhongMaterial cream;
  cream.diffuse = {1, 0.9647058823529412, 0.8470588235294118, 1};
  MeshView ball;
  ball.mesh = scene.add_mesh(pom_pom());
  ball.material = scene.add_material(cream);
  add_child(scene, group, ball, {0, y - 7.5, 0});
  // Turned about the rim's centre, so the hat leans without leaving its place at `y`.
  scene.add_transform(group, NodeTransform::rotation(-12, {0, y, 0}, {0, 0, 1}));
  return group;
}

// Twice the longer side, kept within 256 and 1024: 100 by 160 gives 320, 400 by 600 gives 1024. A
// height that is not a number is replaced by the width. A width that is not a number ends at 256,
// because `std::max` returns its first argument when the comparison fails.
std::uint32_t cape_picture_texture_size(double width, double height) {
  const double tall = std::isnan(height) ? width : height;
  const double size = std::min(std::max(256.0, 2 * std::max(width, tall)), 1024.0);
  return std::isnan(size) ? 256 : static_cast<std::uint32_t>(size);
}

PreparedFrame cape_picture_frame(skin3d::RgbaFrame picture, double width, double height) {
  Scene3D scene;
  const CapeParts cape = add_cape(scene, picture, cape_picture_texture_size(width, height));
  scene.transforms.at(cape.tilt) = NodeTransform::rotation(0, {0, 0, 0}, {1, 0, 0});
  const SceneNodeId root = scene.add_node(Group{});
  // The turn has a group of its own, so that the lights and the camera, which hang from `root`, do
  // not turn with the cape.
  const SceneNodeId turned = scene.add_node(Group{});
  scene.attach(turned, cape.group);
  scene.add_transform(turned, NodeTransform::rotation(148, {0, 0, 0}, {0, 1, 0}));
  scene.attach(root, turned);
  const double ambient = 185.0 / 255.0;
  add_child(scene, root, AmbientLight{ambient, ambient, ambient});
  add_child(scene, root, PointLight{0.8, 0.8, 0.8, kFar, 1, 0, 0}, {-120, -120, -144});
  add_child(scene, root, PointLight{0.4, 0.4, 0.4, kFar, 1, 0, 0}, {120, -36, -120});
  const SceneNodeId camera = add_child(scene, root, Camera{26, 0.1, 500}, {0, 0, -44});
  ViewParams params;
  params.width = width;
  params.height = height;
  params.camera = camera;
  params.antialias = true;
  return mesh::prepare_frame(scene, root, params);
}

std::optional<image::Image> render_cape_picture(skin3d::RgbaFrame picture, double width, double height) {
  return render_cpu_picture(cape_picture_frame(picture, width, height)).picture;
}

std::optional<image::Image> render_scene_picture(Scene3D& scene, SceneNodeId root, const ViewParams& view) {
  return render_cpu_picture(mesh::prepare_frame(scene, root, view)).picture;
}

}  // namespace dori_ui::scene3d
