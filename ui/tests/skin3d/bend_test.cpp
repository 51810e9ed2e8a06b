#include "dori/ui/skin3d/bend.hpp"

#include <gtest/gtest.h>

namespace dori_ui::skin3d {
namespace {

using bend::Matrix3;

// A classic right arm with its box relative to a shoulder pivot.
model::PartBox arm() {
  model::PartBox p = model::standard_parts(false)[model::kRightArm];
  p.x = 0;
  p.y = -2;
  return p;
}

TEST(BendableLimb, ThreeSlicesMakeFortyPointsAndTwentyTriangles) {
  const scene3d::Mesh m = bend::limb_mesh(arm());
  EXPECT_EQ(m.points.size(), 40u * 3);
  EXPECT_EQ(m.tex_coords.size(), 40u * 2);
  EXPECT_EQ(m.faces.size(), 60u * 2);
  // The lower half's 16 points lie 6 to 12 below the top; the cap's 4 at 12.
  for (std::size_t i = 20; i < 36; ++i) EXPECT_GE(m.points[i * 3 + 1], -2 + 6) << i;
  for (std::size_t i = 36; i < 40; ++i) EXPECT_EQ(m.points[i * 3 + 1], -2 + 12) << i;
  // The cap keeps the bottom square, read upward: its first corner at
  // (u + d + 2w, v + d), its third at v.
  EXPECT_FLOAT_EQ(m.tex_coords[72], (40 + 4 + 8) / 64.0f);
  EXPECT_FLOAT_EQ(m.tex_coords[73], (16 + 4) / 64.0f);
  EXPECT_FLOAT_EQ(m.tex_coords[77], 16 / 64.0f) << "the third corner at v";
}

TEST(BendableLimb, TheHalfBendTwiceIsTheBend) {
  const double cases[][2] = {{0.7, 0.3}, {-1.2, 2.0}, {3.1, -0.4}, {0, 0}, {1e-9, 0}};
  for (const auto& c : cases) {
    const bend::Rotations r = bend::bend_rotations(c[0], c[1]);
    const Matrix3 twice = bend::multiply(r.half, r.half);
    const Matrix3 back = bend::multiply(r.full, r.correction);
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(twice[i][j], r.full[i][j], 1e-12) << c[0] << " " << c[1];
        EXPECT_NEAR(back[i][j], r.half[i][j], 1e-12) << "B C = H";
      }
    }
  }
}

struct Limb {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId part = scene.add_node(scene3d::Group{});
  LimbRecord record;
  Limb() {
    model::SkinPixels skin{std::vector<std::uint32_t>(64 * 64, 0xFF808080), 64};
    record = add_bendable_limb(scene, part, scene.add_material({}), arm(), &skin);
  }
  const std::vector<float>& inner() const { return scene.mesh(record.inner).points; }
  const std::vector<float>& outer() const { return scene.mesh(*record.outer).points; }
};

TEST(BendableLimb, BendsTurnTheLowerHalfRigidlyAndStraightRestoresExactly) {
  Limb l;
  ASSERT_TRUE(l.record.outer) << "the opaque sleeve gives a relief";
  EXPECT_EQ(l.scene.node(l.part).children.size(), 2u);
  EXPECT_EQ(l.record.top_centre, (scene3d::Vec3{0, -2, 0}));
  const std::vector<float> unbent = l.inner(), outer_unbent = l.outer();

  idle::apply_limb_bend(l.scene, l.record, 0.00005f, -0.00009f);
  EXPECT_FALSE(l.record.bent) << "below 10^-4: straight";
  EXPECT_EQ(l.inner(), unbent);

  idle::apply_limb_bend(l.scene, l.record, 1.2f, 0.4f);
  EXPECT_TRUE(l.record.bent);
  EXPECT_NE(l.inner(), unbent);
  EXPECT_NE(l.outer(), outer_unbent);
  // The joint rings of both halves meet; the lower half keeps its length.
  const auto at = [&](std::size_t i) {
    return scene3d::Vec3{l.inner()[3 * i], l.inner()[3 * i + 1], l.inner()[3 * i + 2]};
  };
  for (std::size_t i = 0; i < 20; ++i) {
    if (unbent[3 * i + 1] != 4.0f) continue;  // the upper half's joint ring
    for (std::size_t k = 20; k < 36; ++k) {
      if (unbent[3 * k] == unbent[3 * i] && unbent[3 * k + 1] == 4.0f && unbent[3 * k + 2] == unbent[3 * i + 2]) {
        for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(at(k)[c], at(i)[c], 1e-5);
      }
    }
  }
  for (std::size_t i = 36; i < 40; ++i) {
    const scene3d::Vec3 p = at(i);
    const double dx = unbent[3 * i], dz = unbent[3 * i + 2];
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + (p[1] - 4) * (p[1] - 4) + p[2] * p[2]), std::sqrt(dx * dx + 36 + dz * dz), 1e-5);
  }
  const std::vector<float> bent = l.inner();
  idle::apply_limb_bend(l.scene, l.record, 1.2f, 0.4f);
  EXPECT_EQ(l.inner(), bent) << "the same bend again changes nothing";

  idle::apply_limb_bend(l.scene, l.record, 0, 0);
  EXPECT_FALSE(l.record.bent);
  EXPECT_EQ(l.inner(), unbent) << "exactly";
  EXPECT_EQ(l.outer(), outer_unbent);
}

TEST(PartPose, FourTransformsTakeThePositionAndTheAnglesAboutZYX) {
  scene3d::Scene3D scene;
  const scene3d::SceneNodeId node = scene.add_node(scene3d::Group{});
  const PartPose pose = add_part_pivot(scene, node, {-5, -6, 0});
  EXPECT_EQ(scene.node(node).transforms, (std::vector<scene3d::TransformId>(pose.begin(), pose.end())));
  EXPECT_EQ(scene.transform(pose[0]).values[0], -5);
  EXPECT_EQ(scene.transform(pose[1]).values[0], 0);
  idle::apply_part_pose(scene, pose, {1, 2, 3}, 10, 20, 30);
  EXPECT_EQ(scene.transform(pose[0]).values[2], 3);
  const struct {
    std::size_t index;
    double angle;
    scene3d::Vec3 axis;
  } rotations[] = {{1, 10, {0, 0, 1}}, {2, 20, {0, 1, 0}}, {3, 30, {1, 0, 0}}};
  for (const auto& r : rotations) {
    const scene3d::NodeTransform& t = scene.transform(pose[r.index]);
    EXPECT_EQ(t.values[0], r.angle);
    EXPECT_EQ((scene3d::Vec3{t.values[4], t.values[5], t.values[6]}), r.axis);
  }
}

}  // namespace
}  // namespace dori_ui::skin3d
