/*
 * Builds one box with three different side lengths, so that swapped axes show, and checks its flat
 * point, texture coordinate, face and smoothing arrays.
 */
#include "dori/ui/scene3d/mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace dori_ui::scene3d {
namespace {

TEST(BoxMesh, CornersFacesAndSmoothingGroups) {
  const Mesh mesh = box_mesh(2, 4, 6);
  ASSERT_EQ(mesh.points.size(), 24u);
  // Corners lie half a side from the origin on each axis: 2, 4, 6 give 1, 2, 3.
  for (std::size_t p = 0; p < 8; ++p) {
    EXPECT_EQ(std::abs(mesh.points[p * 3]), 1.f);
    EXPECT_EQ(std::abs(mesh.points[p * 3 + 1]), 2.f);
    EXPECT_EQ(std::abs(mesh.points[p * 3 + 2]), 3.f);
  }
  EXPECT_EQ(mesh.tex_coords, (std::vector<float>{0, 0}));
  // 6 sides x 2 triangles x 3 corners x 2 indices (point, then texture coordinate) = 72.
  ASSERT_EQ(mesh.faces.size(), 72u);
  // The first triangle (3, 2, 1) lies on the face z = -3.
  EXPECT_EQ((std::vector<std::int32_t>(mesh.faces.begin(), mesh.faces.begin() + 12)),
            (std::vector<std::int32_t>{3, 0, 2, 0, 1, 0, 3, 0, 1, 0, 0, 0}));
  for (std::int32_t corner : {3, 2, 1}) EXPECT_EQ(mesh.points[corner * 3 + 2], -3.f);
  // One bit per side, shared by its two triangles: no two sides have a group in common, so the
  // box's edges stay sharp.
  EXPECT_EQ(mesh.smoothing_groups, (std::vector<std::uint32_t>{1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32}));
  // The last quad (7, 6, 2, 3) is the side y = 2.
  EXPECT_EQ((std::vector<std::int32_t>(mesh.faces.end() - 12, mesh.faces.end())),
            (std::vector<std::int32_t>{7, 0, 6, 0, 2, 0, 7, 0, 2, 0, 3, 0}));
}

}  // namespace
}  // namespace dori_ui::scene3d
