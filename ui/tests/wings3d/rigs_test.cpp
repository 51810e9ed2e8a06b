/*
 * Builds rigs from small hand-made meshes and checks each result against numbers worked out from
 * the mesh's layout: which branch a vertex belongs to, its t from base 0 to tip 1, and the joints
 * and ranks of the branches. Most tests call the builder straight through rig_of. The sway test
 * goes through a whole wing scene, because the matrices it measures are written by animate. The
 * cache tests share one cache, so their fixture empties it around each of them.
 */
#include "dori/ui/wings3d/rigs.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <set>

#include "wings3d/wing_scene.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
namespace rigs = dori_ui::wings3d::rigs;
using wings3d_test::Arm;
using wings3d_test::Mesh;
using wings3d_test::star;
using wings3d_test::strip;
using wings3d_test::two_arms;

// Style only ends up in the rig's rig_style here, so tests that look at shape alone leave it at 0.
std::optional<rigs::Rig> rig_of(const Mesh& m, std::uint8_t style = 0) { return rigs::build(m.positions, m.indices, style); }

// The branch a vertex went to, or -1.
std::int32_t branch_at(const rigs::Rig& rig, std::size_t v) { return rig.vertex_branch.at(v); }

// Each case must give an empty optional, not a rig without branches. Two floats do not make one
// whole vertex, four vertices at the origin leave no distance to measure along, and a single strip
// has nothing to divide it into branches.
TEST(RigBuild, PartsThatGetNoRig) {
  Mesh all_at_origin;
  for (int i = 0; i < 4; ++i) all_at_origin.vertex(0, 0, 0);
  all_at_origin.indices = {0, 1, 2, 1, 2, 3};
  Mesh one_strip;
  strip(one_strip, {0, 0, 0}, {1, 0, 0}, 12);
  const struct {
    const char* what;
    Mesh mesh;
  } cases[] = {
      {"no positions", Mesh{}},
      {"fewer than three floats", Mesh{{1, 2}, {}}},
      {"every distance 0", all_at_origin},
      {"one strip without a fork", one_strip},
  };
  for (const auto& c : cases) EXPECT_EQ(rig_of(c.mesh), std::nullopt) << c.what;
}

// The left arm is stored from its tip inward and the right arm from its base outward, so the first
// and last vertices of the mesh both lie at a tip. That is why vertex 0 names the left branch and
// the last vertex the right one.
TEST(RigBuild, TwoArmsMakeTwoBranchesFromBaseToTip) {
  const Mesh m = two_arms();
  const auto rig = rig_of(m, 4);
  ASSERT_TRUE(rig);
  EXPECT_EQ(rig->branch_count, 2u);
  EXPECT_EQ(rig->rig_style, 4);
  ASSERT_EQ(rig->vertex_branch.size(), m.positions.size() / 3);
  const std::int32_t left = branch_at(*rig, 0);
  const std::int32_t right = branch_at(*rig, m.positions.size() / 3 - 1);
  EXPECT_NE(left, right);
  EXPECT_EQ(rig->vertex_t.at(1), 1.0f) << "the left tip, where its branch was born";
  EXPECT_EQ(rig->vertex_t.back(), 1.0f) << "the right tip";
  for (std::size_t v = 0; v < m.positions.size() / 3; ++v) {
    const float x = m.positions[3 * v];
    // Vertices nearer the middle than 2 are left out, since the fork lies there and the test does
    // not fix which side they fall on.
    if (x <= -2 || x >= 2) {
      EXPECT_EQ(branch_at(*rig, v), x < 0 ? left : right) << x;
    }
  }
  // Along an arm t grows toward the tip.
  for (std::size_t v = 2; v < 20; v += 2) EXPECT_GT(rig->vertex_t[v - 2], rig->vertex_t[v]) << v;
  ASSERT_EQ(rig->joints.size(), 2 * 27u);
  // A branch has 9 joints of 3 floats, 27 in all, so offset 24 is the ninth joint, the one at the
  // tip.
  const float* tip = rig->joints.data() + static_cast<std::size_t>(right) * 27 + 24;
  EXPECT_NEAR(tip[0], 10.0f, 1e-5);
  EXPECT_NEAR(tip[2], 0.0f, 1e-5);
  const float* dir = rig->branch_dir.data() + static_cast<std::size_t>(right) * 3;
  EXPECT_NEAR(dir[0], 1.0f, 1e-5);
  const float* axis = rig->branch_axis.data() + static_cast<std::size_t>(right) * 3;
  // The right arm points along (1, 0, 0), so dx = 1 and dy = 0 give the axis (0, -1, 0).
  EXPECT_NEAR(axis[1], -1.0f, 1e-5) << "(dy, -dx, 0) over its length";
}

// The seam shifts one arm's first row against the other's last. An offset of 0.00004 is less than
// half a grid step and still lands in the same cell, while 0.0001 is one whole step and lands in
// the next.
TEST(RigBuild, VerticesWeldOnATenThousandthGrid) {
  const struct {
    std::array<float, 3> seam;
    bool welded;
  } cases[] = {
      {{0, 0, 0}, true},
      {{0.00004f, 0.00004f, 0.00004f}, true},
      {{0.0001f, 0, 0}, false},
  };
  for (const auto& c : cases) {
    const Mesh m = two_arms(c.seam);
    const auto rig = rig_of(m);
    ASSERT_TRUE(rig) << c.seam[0];
    // The left arm's last row (vertices 20, 21) and the right arm's first (22, 23).
    for (const std::size_t v : {20u, 21u}) {
      // Comparing with c.welded tests both directions: welded pairs must share a branch, and
      // unwelded pairs must be on different ones.
      EXPECT_EQ(branch_at(*rig, v) == branch_at(*rig, v + 2), c.welded) << c.seam[0] << " vertex " << v;
      if (c.welded) {
        EXPECT_EQ(rig->vertex_t[v], rig->vertex_t[v + 2]) << "welded vertices share their t";
      }
    }
    EXPECT_EQ(rig->branch_count, 2u);
  }
}

TEST(RigBuild, IslandsAreMeasuredFromTheirOwnNearestVertex) {
  // Two strips up the y axis, the second beyond a gap: both along +y, so
  // their angles are equal and they rank by number.
  Mesh m;
  // A strip of 10 steps has 11 rows of two vertices, so the first island holds vertices 0 to 21
  // and the second 22 to 43.
  strip(m, {0, 0, 0}, {0, 1, 0}, 10);
  strip(m, {0, 20, 0}, {0, 1, 0}, 10);
  const auto rig = rig_of(m);
  ASSERT_TRUE(rig);
  ASSERT_EQ(rig->branch_count, 2u);
  const std::int32_t near = branch_at(*rig, 0);
  const std::int32_t far = branch_at(*rig, 22);
  ASSERT_NE(far, -1) << "the seeds never reach the second island";
  EXPECT_NE(near, far);
  // The t of the second island starts again at 0, although its base is already 20 away from the
  // origin. Measured from the first island's base it would start above 0.
  EXPECT_EQ(rig->vertex_t[22], 0.0f) << "its vertex nearest the origin is its base";
  EXPECT_EQ(rig->vertex_t[43], 1.0f);
  EXPECT_EQ(rig->vertex_t[0], 0.0f);
  EXPECT_EQ(rig->branch_rank[0], 0.0f);
  EXPECT_EQ(rig->branch_rank[1], 1.0f);
  const float* far_joints = rig->joints.data() + static_cast<std::size_t>(far) * 27;
  EXPECT_NEAR(far_joints[1], 20.0f, 1e-4);
  // Index 25 is the y of the ninth joint: the island starts at 20 and is 10 long, so its tip is at
  // 30.
  EXPECT_NEAR(far_joints[25], 30.0f, 1e-4);
}

TEST(RigBuild, ThreeArmsRankByAngle) {
  // Arms at 0, 60 and -60 degrees: ranks 0.5, 1 and 0.
  const Mesh m = star({{0, 8}, {60, 8}, {-60, 8}});
  const auto rig = rig_of(m);
  ASSERT_TRUE(rig);
  ASSERT_EQ(rig->branch_count, 3u);
  const float expected[] = {0.5f, 1.0f, 0.0f};
  for (std::size_t arm = 0; arm < 3; ++arm) {
    // Vertex 0 is the shared centre and each arm of length 8 adds 8 rows of two, so an arm's last
    // vertex is 16, 32 or 48.
    const std::size_t tip = 1 + arm * 16 + 15;
    const std::int32_t b = branch_at(*rig, tip);
    ASSERT_GE(b, 0) << arm;
    EXPECT_EQ(rig->branch_rank[static_cast<std::size_t>(b)], expected[arm]) << arm;
  }
}

TEST(RigBuild, SlotsWithoutVerticesAreFilledFromTheirNeighbours) {
  // A long arm along x and two short ones. The long arm's rows have t = 0,
  // 0.2, ... 1 (its base is its first row), so its slots 1, 4 and 7 get no
  // vertex; a short arm's rows have t = 0.53 and 1, so its slots 0 to 3 and
  // 5 to 7 get none.
  const Mesh m = star({{0, 6}, {120, 2}, {240, 2}});
  const auto rig = rig_of(m);
  ASSERT_TRUE(rig);
  ASSERT_EQ(rig->branch_count, 3u);
  // Gives the x of a branch's nine joints, found through a vertex known to lie on that branch.
  const auto joints_of = [&](std::size_t vertex) {
    const std::int32_t b = branch_at(*rig, vertex);
    EXPECT_GE(b, 0);
    std::vector<float> x;
    for (std::size_t k = 0; k < 9; ++k) x.push_back(rig->joints[static_cast<std::size_t>(b) * 27 + k * 3]);
    return x;
  };
  const std::vector<float> long_x = joints_of(12);
  // A row goes to the slot nearest t * 8: t = 0.2 gives 1.6, so slot 2, and t = 0.4 gives 3.2, so
  // slot 3. Empty slot 1 then lies halfway between its neighbours at 1 and 2, which is 1.5.
  const std::vector<float> expect_long = {1, 1.5f, 2, 3, 3.5f, 4, 5, 5.5f, 6};
  for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(long_x[k], expect_long[k], 1e-5) << "slot " << k;
  const std::vector<float> short_x = joints_of(1 + 12 + 3);
  const float c = static_cast<float>(std::cos(120 * std::numbers::pi / 180));
  // The first row has t = 0.53, so slot 4, at c. The slots before it have no filled neighbour
  // below and take c as it is; slots 5 to 7 step evenly from c to 2c.
  const std::vector<float> expect_short = {c, c, c, c, c, 1.25f * c, 1.5f * c, 1.75f * c, 2 * c};
  for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(short_x[k], expect_short[k], 1e-5) << "slot " << k;
}

TEST(RigBuild, BranchesSwayOutOfStepAndWithinReach) {
  // Four like arms: only their own constants can set them apart.
  wings3d_test::WingScene s({"tentacle"});
  s.folders.write_wing("tentacle", {wings3d_test::part_of(star({{0, 8}, {90, 8}, {180, 8}, {270, 8}}))});
  s.show("tentacle");
  const w3::WingsBuild& b = s.wings.build;
  ASSERT_TRUE(b.rigs && b.rigs->at(0));
  const rigs::Rig& rig = *b.rigs->at(0);
  ASSERT_EQ(rig.branch_count, 4u);
  // How far the last segment's matrix moves its branch's tip from rest.
  const auto tip_offset = [&](std::size_t i) {
    // Each branch has 8 segment matrices of 12 floats, three rows of four, so 96 floats a branch
    // and the last segment at 7 * 12.
    const float* m = &b.joint_matrices[0][i * 96 + 7 * 12];
    const float* j = &rig.joints[i * 27 + 8 * 3];
    double sum = 0;
    for (std::size_t r = 0; r < 3; ++r) {
      const double moved = m[4 * r] * j[0] + m[4 * r + 1] * j[1] + m[4 * r + 2] * j[2] + m[4 * r + 3];
      sum += (moved - j[r]) * (moved - j[r]);
    }
    return std::sqrt(sum);
  };
  // The straight distance from first to last joint at rest, the measure for both sway limits
  // below.
  const auto reach = [&](std::size_t i) {
    const float* j = &rig.joints[i * 27];
    return std::hypot(j[24] - j[0], j[25] - j[1], j[26] - j[2]);
  };
  std::array<double, 4> most{};
  std::set<std::pair<std::size_t, std::size_t>> apart;
  for (int frame = 0; frame < 240; ++frame) {  // 4 s at 60 frames a second
    w3::animate(s.wings, s.scene, 1.0f / 60);
    std::array<double, 4> offset{};
    for (std::size_t i = 0; i < 4; ++i) {
      offset[i] = tip_offset(i);
      most[i] = std::max(most[i], offset[i]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      for (std::size_t k = i + 1; k < 4; ++k) {
        // A pair counts once its offsets differ in a single frame. Offsets are distances from
        // rest, so the direction of the sway plays no part.
        if (std::fabs(offset[i] - offset[k]) > 1e-3) apart.insert({i, k});
      }
    }
  }
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(most[i], 0.01 * reach(i)) << "every branch sways";
    EXPECT_LT(most[i], 0.75 * reach(i)) << "and swings less than three quarters of its length";
  }
  // Four branches make 4 * 3 / 2 = 6 pairs, so every pair must have differed at some time.
  EXPECT_EQ(apart.size(), 6u) << "no two branches move in step";
}

class RigCache : public ::testing::Test {
 protected:
  // The cache outlives a test, so it is emptied before and after; a list left under the same id
  // would otherwise be returned instead of a new build.
  RigCache() { w3::clear_rig_cache(); }
  ~RigCache() override { w3::clear_rig_cache(); }
  static std::vector<w3::WingPart> parts_of(const std::vector<Mesh>& meshes) {
    std::vector<w3::WingPart> parts;
    for (const Mesh& m : meshes) {
      w3::WingPart p;
      p.positions = m.positions;
      p.indices = m.indices;
      parts.push_back(std::move(p));
    }
    return parts;
  }
};

TEST_F(RigCache, AnIdKeepsItsListWhateverTheStyle) {
  const auto parts = parts_of({two_arms(), Mesh{}});
  // The list has one entry per part, in the order of the parts, with an empty optional where no
  // rig could be built. Positions in it therefore match the model's part numbers.
  const auto list = w3::load_rigs("tentacle", parts, 0);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  ASSERT_TRUE((*list)[0]);
  EXPECT_FALSE((*list)[1]) << "a part without a rig";
  // Equal pointers show that the cached list came back. The style asked for does not count in the
  // lookup, so the rig keeps style 0 from the first call.
  EXPECT_EQ(w3::load_rigs("tentacle", parts, 5), list);
  EXPECT_EQ((*w3::load_rigs("tentacle", parts, 5))[0]->rig_style, 0);
}

TEST_F(RigCache, AListThatNoLongerFitsTheModelIsBuiltAgain) {
  const auto list = w3::load_rigs("grown", parts_of({two_arms()}), 1);
  // The catalogue's new mesh for the id: the star, with other vertex counts.
  const auto parts = parts_of({star({{0, 8}, {60, 8}, {-60, 8}})});
  const auto rebuilt = w3::load_rigs("grown", parts, 2);
  ASSERT_NE(rebuilt, list);
  ASSERT_TRUE((*rebuilt)[0]);
  EXPECT_EQ((*rebuilt)[0]->vertex_branch.size(), parts[0].vertex_count());
  EXPECT_EQ((*rebuilt)[0]->rig_style, 2);
  // The rebuilt list has taken the old one's place under the id, and again a different style does
  // not cause a build.
  EXPECT_EQ(w3::load_rigs("grown", parts, 3), rebuilt);
}

// The cache weighs its lists in bytes: small ones are all kept.
TEST_F(RigCache, ListsAreKeptByTheirBytesNotTheirNumber) {
  const auto parts = parts_of({two_arms()});
  std::vector<std::shared_ptr<const w3::RigList>> lists;
  for (const char* id : {"a", "b", "c", "d", "e"}) lists.push_back(w3::load_rigs(id, parts, 0));
  // The newest id is asked for first and the oldest last, since the oldest is the likeliest to
  // have been dropped.
  EXPECT_EQ(w3::load_rigs("e", parts, 0), lists[4]);
  EXPECT_EQ(w3::load_rigs("a", parts, 0), lists[0]) << "five small lists are far within the budget";
  const std::uint64_t bytes = w3::bytes_of(*lists[0]);
  // Only a lower bound: the branch numbers and the optional itself must be counted, and the rig's
  // other arrays come on top.
  EXPECT_GE(bytes, (*lists[0])[0]->vertex_branch.size() * sizeof(std::int32_t) + sizeof(std::optional<w3::rigs::Rig>));
  EXPECT_LT(5 * bytes, w3::kRigCacheBytes);
}

}  // namespace
