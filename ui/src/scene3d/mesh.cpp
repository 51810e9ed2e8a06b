/*
 * Measures a mesh's axis-aligned bounds and builds a box centred on the origin, both on flat
 * arrays of three floats a point.
 */
#include "dori/ui/scene3d/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dori_ui::scene3d {

std::optional<Box> Mesh::bounds() const {
  const std::size_t count = points.size() / 3;
  if (count == 0) return std::nullopt;
  // Starting inside out lets the first number on each axis set both ends.
  constexpr double kLargest = std::numeric_limits<double>::max();
  Box box{{kLargest, kLargest, kLargest}, {-kLargest, -kLargest, -kLargest}};
  for (std::size_t p = 0; p < count; ++p) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const double v = points[p * 3 + axis];
      // NaN is left out; an axis with nothing else keeps its minimum above its maximum.
      if (std::isnan(v)) continue;
      box.min[axis] = std::min(box.min[axis], v);
      box.max[axis] = std::max(box.max[axis], v);
    }
  }
  return box;
}

Mesh box_mesh(float width, float height, float depth) {
  const float hw = width / 2;
  const float hh = height / 2;
  const float hd = depth / 2;
  Mesh mesh;
  mesh.points = {-hw, -hh, -hd, hw, -hh, -hd, hw, hh, -hd, -hw, hh, -hd,
                 -hw, -hh, hd,  hw, -hh, hd,  hw, hh, hd,  -hw, hh, hd};
  mesh.tex_coords = {0, 0};
  // Point indices of each side's corners in order around it, split below along the diagonal from
  // first to third.
  static constexpr std::array<std::array<std::int32_t, 4>, 6> kQuads = {
      {{3, 2, 1, 0}, {6, 7, 4, 5}, {7, 3, 0, 4}, {2, 6, 5, 1}, {0, 1, 5, 4}, {7, 6, 2, 3}}};
  std::uint32_t group = 1;
  for (const auto& q : kQuads) {
    for (const std::array<std::int32_t, 3> tri : {std::array{q[0], q[1], q[2]}, std::array{q[0], q[2], q[3]}}) {
      for (std::int32_t corner : tri) mesh.faces.insert(mesh.faces.end(), {corner, 0});
      mesh.smoothing_groups.push_back(group);
    }
    // One bit a side, 1 to 32, shared by its two triangles, so no two sides have a smoothing group
    // in common.
    group <<= 1;
  }
  return mesh;
}

}  // namespace dori_ui::scene3d
