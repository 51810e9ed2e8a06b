#pragma once
// The scenes of the 3-D goldens, shared by the CPU tests and the live GPU
// tests that compare both paths' pictures of them.

#include <cstdint>
#include <vector>

#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::testing {

inline std::vector<std::uint8_t> rgba_of(const std::vector<std::uint32_t>& argb) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : argb) {
    out.insert(out.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                           static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
  }
  return out;
}

// A 64 x 32 cape sheet: the cape's 22 x 17 corner in bands of colour, its
// front face (1, 1) to (11, 17) with a light square, the rest clear.
inline std::vector<std::uint8_t> cape_sheet() {
  std::vector<std::uint32_t> argb(64 * 32, 0);
  for (std::uint32_t y = 0; y < 17; ++y) {
    for (std::uint32_t x = 0; x < 22; ++x) {
      std::uint32_t c = (y / 4) % 2 ? 0xFF2A4FA0 : 0xFFC03040;
      if (x >= 1 && x < 11 && y >= 1) c = (x >= 4 && x < 8 && y >= 5 && y < 9) ? 0xFFF0E0B0 : 0xFF3A8050;
      argb[y * 64 + x] = c;
    }
  }
  return rgba_of(argb);
}

struct GoldenScene {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId root = 0;
  scene3d::SceneNodeId camera = 0;

  // The frame of a w x h picture, antialiased.
  scene3d::PreparedFrame frame(double w, double h) { return scene3d::mesh::prepare_frame(scene, root, view(w, h)); }
  // Its detached source, as the render worker takes it.
  scene3d::FrameSource source(double w, double h) {
    return scene3d::mesh::take_frame_source(scene, root, view(w, h), true);
  }
  scene3d::ViewParams view(double w, double h) const {
    scene3d::ViewParams params;
    params.width = w;
    params.height = h;
    params.camera = camera;
    params.antialias = true;
    return params;
  }
};

// A cube of 2-texel checks turned by 35 degrees, with a highlight, ambient
// and two point lights (or the first `lights` of three, and no highlight).
inline GoldenScene lit_textured_cube(int lights = 2, bool highlight = true) {
  using namespace scene3d;
  GoldenScene g;
  Scene3D& scene = g.scene;
  g.root = scene.add_node(Group{});
  // A 64 x 64 sheet of 2-texel checks: each 4 x 4 face shows 2 x 2 of them.
  std::vector<std::uint32_t> checks(64 * 64);
  for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = ((i / 64 / 2 + i % 64 / 2) % 2) ? 0xFFE0A020 : 0xFF2040C0;
  PhongMaterial material;
  material.diffuse_map = texture::from_image(64, 64, checks);
  if (highlight) material.specular = Rgba{1, 1, 1, 1};
  const MaterialId skin = scene.add_material(material);
  const SceneNodeId cube = add_box_part(scene, g.root, skin, {0, 0, 4, 4, 4, 0, -2, 0});
  scene.node(cube).rotate = 35;
  scene.node(cube).rotation_axis = {1, 1, 0.3};
  scene.attach(g.root, scene.add_node(AmbientLight{0.25, 0.25, 0.25}));
  const auto light = [&](double r, const Vec3& at) {
    if (lights-- <= 0) return;
    const SceneNodeId l = scene.add_node(PointLight{r, r, r, 1000, 1, 0, 0});
    scene.node(l).translate = at;
    scene.attach(g.root, l);
  };
  light(0.8, {-20, -20, -20});
  light(0.4, {20, -8, -20});
  light(0.3, {0, 20, -15});
  g.camera = scene.add_node(Camera{40, 0.1, 100});
  scene.node(g.camera).translate = {0, 0, -12};
  scene.attach(g.root, g.camera);
  return g;
}

// The party hat under the viewer lights.
inline GoldenScene party_hat() {
  using namespace scene3d;
  GoldenScene g;
  g.root = g.scene.add_node(Group{});
  g.scene.attach(g.root, add_party_hat(g.scene, 4));
  add_viewer_lights(g.scene, g.root);
  g.camera = g.scene.add_node(Camera{30, 0.1, 100});
  g.scene.node(g.camera).translate = {0, 0, -24};
  g.scene.attach(g.root, g.camera);
  return g;
}

}  // namespace dori_ui::testing
