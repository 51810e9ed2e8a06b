#include "dori/ui/scene3d/mesh.hpp"

#include <array>

namespace dori_ui::scene3d {

TriangleMesh box_mesh(float width, float height, float depth) {
  const float hw = width / 2;
  const float hh = height / 2;
  const float hd = depth / 2;
  TriangleMesh mesh;
  mesh.points = {-hw, -hh, -hd, hw, -hh, -hd, hw, hh, -hd, -hw, hh, -hd,
                 -hw, -hh, hd,  hw, -hh, hd,  hw, hh, hd,  -hw, hh, hd};
  mesh.tex_coords = {0, 0};
  static constexpr std::array<std::array<std::int32_t, 4>, 6> kQuads = {
      {{3, 2, 1, 0}, {6, 7, 4, 5}, {7, 3, 0, 4}, {2, 6, 5, 1}, {0, 1, 5, 4}, {7, 6, 2, 3}}};
  std::int32_t group = 1;
  for (const auto& q : kQuads) {
    for (const std::array<std::int32_t, 3> tri : {std::array{q[0], q[1], q[2]}, std::array{q[0], q[2], q[3]}}) {
      for (std::int32_t corner : tri) mesh.faces.insert(mesh.faces.end(), {corner, 0});
      mesh.smoothing_groups.push_back(group);
    }
    group <<= 1;
  }
  return mesh;
}

}  // namespace dori_ui::scene3d
