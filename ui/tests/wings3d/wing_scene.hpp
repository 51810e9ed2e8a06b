#pragma once
// A wings record over a scene of its own, built from the wing files of a
// test folder: what the build, step and viewer tests share.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dori/ui/wings3d/wings.hpp"
#include "wings3d/wing_files.hpp"

namespace wings3d_test {

// A part of two triangles with a given side: a unit square in x-y whose
// vertices reach from the pivot to x = 1 (weights 0 to 1).
inline MeshPart square_part(float side = 1) {
  MeshPart p;
  p.span = 1;
  p.vertices = {{0, 0, 0, 0.1f, 0.1f}, {side, 0, 0, 0.9f, 0.1f}, {side, 1, 0, 0.9f, 0.9f}, {0, 1, 0, 0.1f, 0.9f}};
  p.indices = {0, 1, 2, 0, 2, 3};
  return p;
}

// A part of n x n squares over the unit square in x-y (x mirrored by the
// side) at depth z, its texture coordinates spanning the whole picture.
inline MeshPart grid_part(int n, float side = 1, float z = 0) {
  MeshPart p;
  p.span = 1;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(n), v = static_cast<float>(j) / static_cast<float>(n);
      p.vertices.push_back({side * u, v, z, u, v});
    }
  }
  const auto at = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      p.indices.insert(p.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return p;
}

class WingScene {
 public:
  explicit WingScene(const std::vector<std::string>& ids) : folders(ids) {
    wings.root = scene.add_node(dori_ui::scene3d::Group{});
    wings.data = folders.env;
  }
  void performance_mode(bool on) const {
    dori::testsupport::write_file(folders.env.data_dir / "config" / "launcher-settings.json",
                                  on ? R"({"performanceMode": true})" : "{}");
  }
  // Clears, then builds the wing from its files.
  void show(const std::string& id) {
    const auto record = dori_core::data::wings::find(folders.env, id);
    ASSERT_TRUE(record) << id;
    const auto model = dori_ui::wings3d::load_wings(folders.env, id);
    ASSERT_TRUE(model) << id;
    dori_ui::wings3d::clear(scene, wings);
    dori_ui::wings3d::build(scene, wings, *record, model);
  }
  // How many mesh views below the root use each material.
  std::map<dori_ui::scene3d::MaterialId, int> views_by_material() const {
    std::map<dori_ui::scene3d::MaterialId, int> out;
    for (const auto child : scene.node(wings.root).children) {
      ++out[std::get<dori_ui::scene3d::MeshView>(scene.node(child).kind).material];
    }
    return out;
  }
  const dori_ui::scene3d::Affine& affine(dori_ui::scene3d::TransformId id) const {
    return scene.transform(id).values;
  }

  WingFolders folders;
  dori_ui::scene3d::Scene3D scene;
  dori_ui::wings3d::Wings3D wings;
};

}  // namespace wings3d_test
