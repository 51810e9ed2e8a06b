/*
 * Feeds parse_mesh small binary files built in memory and checks the mesh that comes back, or that
 * a damaged file gives none. The last test hands parsed meshes on to build_corner_frames and
 * compares the time two files take. The sizes used below follow one layout: a 12-byte header, 32
 * bytes per vertex, a 4-byte index count, then 4 bytes per index.
 */
#include <gtest/gtest.h>

#include "dori/testsupport/thread_time.hpp"
#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/skin3d/wear3d.hpp"
#include "skin3d/wear_fixture.hpp"

namespace dori_ui::skin3d::wear3d {
namespace {

using testing::bytes_of;
using testing::mesh_file;

// One triangle whose first point is (3, 2, 1), texture coordinates 0.25, 0.75.
std::optional<scene3d::Mesh> triangle(std::string_view bone, bool slim) {
  const std::string file = mesh_file({3, 2, 1, 0, 0, 0, 1, 1, 1}, {0.25f, 0.75f, 0, 0, 1, 1}, {0, 1, 2});
  return parse_mesh(bytes_of(file), bone, slim);
}

TEST(WearMesh, EachBoneShiftsItsPointsAndArmsNarrowForSlimSkins) {
  // The source x is 3. Wide arms move it by 5 either way, to -2 and 8; slim arms give -2.5 and 7,
  // which fits 3 * 0.75 = 2.25 moved by 4.75. Slim changes nothing for legs. Bone names are
  // case-sensitive, so "RightArm" stays at 3 like any unknown bone.
  const struct {
    const char* bone;
    bool slim;
    float x;
  } cases[] = {
      {"rightArm", true, -2.5f}, {"rightArm", false, -2.0f}, {"leftArm", true, 7.0f},  {"leftArm", false, 8.0f},
      {"rightLeg", true, 1.0f},  {"rightLeg", false, 1.0f},     {"leftLeg", true, 5.0f},  {"head", true, 3.0f},
      {"body", false, 3.0f},     {"", false, 3.0f},             {"RightArm", true, 3.0f},
  };
  const auto y_of = [](std::string_view bone) {
    if (bone == "rightArm" || bone == "leftArm") return -4.0f;
    if (bone == "rightLeg" || bone == "leftLeg") return 6.0f;
    return -6.0f;  // every other bone: 8 up
  };
  for (const auto& c : cases) {
    const auto mesh = triangle(c.bone, c.slim);
    ASSERT_TRUE(mesh) << c.bone;
    EXPECT_EQ(mesh->points[0], c.x) << c.bone << (c.slim ? " slim" : "");
    EXPECT_EQ(mesh->points[1], y_of(c.bone)) << c.bone;
    EXPECT_EQ(mesh->points[2], 1.0f) << c.bone;
    EXPECT_EQ(mesh->tex_coords[0], 0.25f);
    EXPECT_EQ(mesh->tex_coords[1], 0.75f);
    // Each file index appears twice, once for the point and once for the texture coordinate.
    EXPECT_EQ(mesh->faces, (std::vector<std::int32_t>{0, 0, 1, 1, 2, 2}));
    EXPECT_TRUE(mesh->smoothing_groups.empty());
  }
}

TEST(WearMesh, WholeTrianglesOnlyAndCutFilesFail) {
  const std::vector<float> points(3 * 4, 0.5f), uv(2 * 4, 0.5f);
  // Seven indices hold two triangles; the odd seventh is dropped and does not fail the file.
  const auto seven = parse_mesh(bytes_of(mesh_file(points, uv, {0, 1, 2, 1, 2, 3, 0})), "head", false);
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->faces, (std::vector<std::int32_t>{0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 3, 3}));

  const std::string empty = mesh_file({}, {}, {});
  ASSERT_EQ(empty.size(), 16u);
  const auto none = parse_mesh(bytes_of(empty), "head", false);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->points.empty());
  EXPECT_TRUE(none->faces.empty());

  // This file has 12 + 4 * 32 + 4 + 3 * 4 = 156 bytes, and the cuts below end inside its different
  // sections. The optional arguments of mesh_file state a false vertex or index count without
  // adding data.
  const std::string whole = mesh_file(points, uv, {0, 1, 2});
  const struct {
    const char* what;
    std::string file;
  } broken[] = {
      {"shorter than a header", whole.substr(0, 11)},
      {"more vertices than the file holds", mesh_file(points, uv, {0, 1, 2}, 1000)},
      {"a vertex past the end", whole.substr(0, 12 + 32 * 4 - 1)},
      {"no index count", whole.substr(0, 12 + 32 * 4 + 3)},
      {"the last index cut", whole.substr(0, whole.size() - 1)},
      {"more indices than the file holds", mesh_file(points, uv, {0, 1, 2}, std::nullopt, 100000)},
      {"one index more than given", mesh_file(points, uv, {0, 1, 2}, std::nullopt, 4)},
  };
  for (const auto& b : broken) EXPECT_FALSE(parse_mesh(bytes_of(b.file), "head", false)) << b.what;
}

// A 384 KB file of 32,000 copies of one flat triangle: the corners of its
// three points are as many as the file has triangles. Its tangent frames
// cost what those of a mesh of as many different triangles do, not the
// square of the corners (seconds, once).
TEST(WearMesh, CopiesOfOneFlatTriangleBuildTheirFramesAsFastAsAsManyOthers) {
  const std::string flat = testing::flat_copies_file();
  ASSERT_GE(flat.size(), 384'000u);
  const auto cost = [](const std::string& file) {
    const std::optional<scene3d::Mesh> mesh = parse_mesh(bytes_of(file), "head", false);
    // Not ASSERT_TRUE, which returns without a value and so cannot stand in a lambda that returns
    // one.
    EXPECT_TRUE(mesh);
    scene3d::mesh::CornerFrames frames;
    // Parsing stays outside the measured call.
    const auto spent = dori::testsupport::thread_time_of([&] { frames = scene3d::mesh::build_corner_frames(*mesh); });
    // 32,000 triangles of three corners; both files must match this for the times to be
    // comparable.
    EXPECT_EQ(frames.corners.size(), 96'000u);
    return spent;
  };
  const auto flat_cost = cost(flat);
  const auto grid_cost = cost(testing::grid_file());
  // A ratio of two runs on one machine holds on slow machines too, where a fixed limit would not.
  EXPECT_LT(flat_cost, 10 * grid_cost) << "flat " << flat_cost.count() / 1000 << " us, grid "
                                        << grid_cost.count() / 1000 << " us";
}

}  // namespace
}  // namespace dori_ui::skin3d::wear3d
