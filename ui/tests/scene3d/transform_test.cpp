/*
 * Checks the matrices and bounds that a scene derives from its nodes. A node's local matrix
 * applies its transform list first, then its own scale and turn about a pivot, then its
 * translation; the world matrix stacks these from the root down. The pivot is the centre of the
 * node's local bounds, which count visible meshes only, so hiding a child can change how its
 * parent turns. The bounds and the radial extent are checked here as well, since callers also ask
 * for them directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dori/ui/scene3d/scene.hpp"

namespace dori_ui::scene3d {
namespace {

// A cube spanning 0 to 2 on every axis.
Mesh cube_0_to_2() {
  // The box is made around the origin, from -1 to 1, so adding 1 to every coordinate moves its
  // centre to (1, 1, 1). Off the origin, a turn about the wrong pivot shows.
  Mesh mesh = box_mesh(2, 2, 2);
  for (float& v : mesh.points) v += 1;
  return mesh;
}

// The tolerance is for turns: the cosine of 90 degrees does not come out as exactly 0 in floating
// point.
void expect_near(const Vec3& got, const Vec3& want) {
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(got[axis], want[axis], 1e-12) << "axis " << axis;
}

void expect_near(const Box& got, const Box& want) {
  expect_near(got.min, want.min);
  expect_near(got.max, want.max);
}

// A group holding a mesh view of the mesh; the group is node 0, the view 1.
Scene3D group_with(Mesh mesh) {
  Scene3D scene;
  const SceneNodeId group = scene.add_node(Group{});
  scene.attach(group, scene.add_node(MeshView{0, scene.add_mesh(std::move(mesh)), scene.add_material({})}));
  return scene;
}

// The missing mesh acts as a trap: any request for bounds throws. In the row-major 3 x 4 matrix
// the x offset is 1 + 10 = 11, from the node's translation and its list.
TEST(NodeTransforms, AnUnturnedUnscaledNodeTakesItsTranslationAndNeverAsksForBounds) {
  Scene3D scene;
  // A mesh view whose mesh is outside the arena: asking for its bounds throws.
  const SceneNodeId view = scene.add_node(MeshView{0, 99, 0});
  scene.node(view).translate = {1, 2, 3};
  scene.add_transform(view, NodeTransform::translation({10, 0, 0}));
  EXPECT_EQ(scene.local_transform(view), (Affine{1, 0, 0, 11, 0, 1, 0, 2, 0, 0, 1, 3}));
  scene.node(view).rotate = 90;
  EXPECT_THROW(scene.local_transform(view), std::out_of_range) << "a turned node needs its bounds";
  // The turn is undone first, so that the next throw can come from the scale alone.
  scene.node(view).rotate = 0;
  scene.node(view).scale = {1, 2, 1};
  EXPECT_THROW(scene.local_transform(view), std::out_of_range) << "so does a scaled one";
}

TEST(NodeTransforms, AGroupTurnsInPlaceAboutTheCentreOfItsVisibleMeshes) {
  Scene3D scene = group_with(cube_0_to_2());
  scene.node(0).rotate = 90;
  scene.node(0).rotation_axis = {0, 1, 0};
  // The pivot is (1, 1, 1). The point (2, 1, 1) lies one unit along x from it, and a quarter turn
  // about y takes that offset to -z, giving (1, 1, 0).
  const Affine m = scene.local_transform(0);
  expect_near(transform_point(m, {1, 1, 1}), {1, 1, 1});
  expect_near(transform_box(m, *scene.local_bounds(0)), Box{{0, 0, 0}, {2, 2, 2}});
  expect_near(transform_point(m, {2, 1, 1}), {1, 1, 0});  // turned about (1, 1, 1)

  // A hidden far-away child changes neither the bounds nor the pivot.
  const SceneNodeId far = scene.add_node(MeshView{0, scene.add_mesh(box_mesh(1, 1, 1)), 0});
  scene.node(far).translate = {100, 0, 0};
  // If it counted, the bounds would reach x = 100.5 and the pivot would move to x = 50.25.
  scene.node(far).visible = false;
  scene.attach(0, far);
  EXPECT_EQ(scene.local_bounds(0), (Box{{0, 0, 0}, {2, 2, 2}}));
  EXPECT_EQ(scene.local_transform(0), m);
}

TEST(NodeTransforms, RotationsAreRightHandedAboutAnyLengthOfAxis) {
  const Affine quarter = rotation_about(90, {0, 0, 0}, {0, 0, 1});
  expect_near(transform_point(quarter, {1, 0, 0}), {0, 1, 0});  // downward on screen
  // The axis gives a direction only; without normalising it, a length of 2 would distort the
  // matrix.
  EXPECT_EQ(rotation_about(90, {3, 4, 5}, {0, 0, 2}), rotation_about(90, {3, 4, 5}, {0, 0, 1}));
  expect_near(transform_point(rotation_about(37, {3, 4, 5}, {1, 2, 3}), {3, 4, 5}), {3, 4, 5});  // the pivot stays
}

TEST(NodeTransforms, AGroupWithoutAVisibleMeshTurnsAboutItsOrigin) {
  Scene3D scene = group_with(cube_0_to_2());
  scene.node(1).visible = false;
  scene.attach(0, scene.add_node(PointLight{}));
  EXPECT_FALSE(scene.local_bounds(0));
  scene.node(0).rotate = 90;
  EXPECT_EQ(scene.local_transform(0), rotation_about(90, {0, 0, 0}, {0, 0, 1}));
  scene.node(0).rotate = 0;
  scene.node(0).scale = {2, 2, 2};
  // Doubling about the origin moves (1, 1, 1) to (2, 2, 2). About the hidden cube's centre the
  // point would have stayed where it was.
  expect_near(transform_point(scene.local_transform(0), {1, 1, 1}), {2, 2, 2});
}

TEST(NodeTransforms, TheListFollowsTheNodesOwnMatrixInOrder) {
  Scene3D scene;
  const SceneNodeId n = scene.add_node(Group{});
  scene.node(n).translate = {0, 0, 5};
  // The entries multiply in the order added, so the last one acts on a point first. The scale
  // therefore comes last of the three: x = 1 + 2 * (-7 - 1) = -15. The opposite order would end at
  // (0, 8, 5).
  scene.add_transform(n, NodeTransform::scaling({2, 2, 2}, {1, 0, 0}));
  scene.add_transform(n, NodeTransform::rotation(90, {0, 0, 0}, {0, 0, 1}));
  scene.add_transform(n, NodeTransform::affine({1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1, 0}));
  // (1, 0, 0): moved 7 down, turned to (-7, 1, 0), scaled about (1, 0, 0)
  // to (-15, 2, 0), then moved 5 along z.
  expect_near(transform_point(scene.local_transform(n), {1, 0, 0}), {-15, 2, 5});
}

TEST(NodeTransforms, TheWorldMatrixStacksTheAncestorsFromTheTop) {
  Scene3D scene;
  const SceneNodeId top = scene.add_node(Group{});
  const SceneNodeId middle = scene.add_node(Group{});
  const SceneNodeId leaf = scene.add_node(Camera{});
  scene.attach(top, middle);
  scene.attach(middle, leaf);
  scene.node(top).translate = {10, 0, 0};
  scene.add_transform(middle, NodeTransform::rotation(90, {0, 0, 0}, {0, 0, 1}));
  scene.node(leaf).translate = {1, 0, 0};
  // The leaf's origin goes to (1, 0, 0), is turned by the middle node to (0, 1, 0), and is moved
  // by the top to (10, 1, 0). Stacked the other way round it would land on (1, 10, 0).
  expect_near(transform_point(scene.world_transform(leaf), {0, 0, 0}), {10, 1, 0});
}

// A NaN drops only its own coordinate: the point's y of 1 still sets the lower bound. NaN is tried
// first and last because the result of a plain min or max with NaN depends on the order of its
// arguments.
TEST(NodeTransforms, MeshBoundsSkipNaNPerComponent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<float> points;
    std::optional<Box> bounds;
  };
  const Case cases[] = {
      {"no points", {}, std::nullopt},
      {"a partial triple only", {1, 2}, std::nullopt},
      {"two points", {1, -2, 3, -1, 5, 0}, Box{{-1, -2, 0}, {1, 5, 3}}},
      {"NaN first", {static_cast<float>(nan), 1, 1, 4, 2, 2}, Box{{4, 1, 1}, {4, 2, 2}}},
      {"NaN last", {4, 1, 1, static_cast<float>(nan), 2, 2}, Box{{4, 1, 1}, {4, 2, 2}}},
  };
  for (const Case& c : cases) {
    Mesh mesh;
    mesh.points = c.points;
    EXPECT_EQ(mesh.bounds(), c.bounds) << c.what;
  }
}

TEST(NodeTransforms, RadialExtentMeasuresVisibleMeshesAboutTheVerticalAxis) {
  Scene3D scene = group_with(cube_0_to_2());
  RadialExtent extent;
  scene.radial_extent(0, kIdentity, extent);
  ASSERT_TRUE(extent.has_value);
  // The farthest corners, at x = 2 and z = 2, lie sqrt(4 + 4) from the y axis. Measured from the
  // cube's own centre it would be only sqrt(2).
  EXPECT_NEAR(extent.radius, std::sqrt(8.0), 1e-12);
  EXPECT_EQ(extent.min_y, 0);
  EXPECT_EQ(extent.max_y, 2);

  scene.node(1).translate = {0, 3, 0};
  RadialExtent moved;
  scene.radial_extent(0, kIdentity, moved);
  EXPECT_EQ(moved.min_y, 3) << "children seen through their local matrices";

  scene.node(1).visible = false;
  scene.attach(0, scene.add_node(AmbientLight{}));
  // Neither a hidden mesh nor a light counts, so the extent stays without a value, which a caller
  // can tell from a radius of 0.
  RadialExtent none;
  scene.radial_extent(0, kIdentity, none);
  EXPECT_FALSE(none.has_value);
}

}  // namespace
}  // namespace dori_ui::scene3d
