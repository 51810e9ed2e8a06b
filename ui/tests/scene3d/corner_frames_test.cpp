#include "dori/ui/scene3d/corner_frames.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "dori/ui/scene3d/scene.hpp"
#include "scene3d/corner_frames_reference.hpp"

namespace dori_ui::scene3d::mesh {
namespace {

using F3 = std::array<float, 3>;

void expect_near3(const F3& got, const F3& want, const char* what) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << what << " component " << k;
}

// Three triangles around point 0 whose faces look along +z, +x and +y; the
// points 1, 2 and 3 are each shared by two of them.
Mesh corner_of_a_cube(std::vector<std::uint32_t> groups) {
  Mesh mesh;
  mesh.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  mesh.faces = {0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0, 0, 0, 3, 0, 1, 0};
  mesh.smoothing_groups = std::move(groups);
  return mesh;
}

TEST(CornerFrames, TrianglesWithBadPointIndicesHaveAbsentEntries) {
  Mesh mesh;
  mesh.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Valid, repeated point, negative point, point past the end; a trailing
  // partial group is ignored.
  mesh.faces = {0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 1, 0, -1, 0, 1, 0, 2, 0, 0, 0, 1, 0, 3, 0, 0, 0};
  const CornerFrames frames = build_corner_frames(mesh);
  ASSERT_EQ(frames.corners.size(), 12u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(frames.corners[k].present, 1u);
    expect_near3(frames.corners[k].normal, {0, 0, 1}, "normal of the valid triangle");
  }
  for (std::size_t k = 3; k < 12; ++k) EXPECT_EQ(frames.corners[k], CornerFrame{}) << "corner " << k;
}

TEST(CornerFrames, SmoothingGroupsDecideWhichNormalsAreAveraged) {
  const float third = 1.0f / std::sqrt(3.0f);
  const float half = 1.0f / std::sqrt(2.0f);
  const F3 all{third, third, third};
  const F3 z{0, 0, 1};
  struct Case {
    const char* name;
    std::vector<std::uint32_t> groups;
    F3 first_at_point0;  // the first triangle's corner at point 0
    F3 first_at_point1;  // the first triangle's corner at point 1 (shared with the third)
  };
  const Case cases[] = {
      {"empty list smooths all", {}, all, {0, half, half}},
      {"equal masks smooth all", {4, 4, 4}, all, {0, half, half}},
      {"all-zero masks smooth none", {0, 0, 0}, z, z},
      {"disjoint masks smooth none", {1, 2, 4}, z, z},
      // At point 0, 1 and 3 share bit 0 and the union 3 shares bit 1 with 2;
      // at point 1 only 1 and 2 meet, and they share nothing.
      {"masks 1, 3, 2 merge at the point they share", {1, 3, 2}, all, z},
      {"mask 0 smooths only with mask 0", {0, 5, 0}, {0, half, half}, {0, half, half}},
  };
  for (const Case& c : cases) {
    const CornerFrames frames = build_corner_frames(corner_of_a_cube(c.groups));
    ASSERT_EQ(frames.corners.size(), 9u) << c.name;
    expect_near3(frames.corners[0].normal, c.first_at_point0, c.name);
    expect_near3(frames.corners[1].normal, c.first_at_point1, c.name);
  }
}

TEST(CornerFrames, FramesAreOrthonormal) {
  const CornerFrames frames = build_corner_frames(box_mesh(2, 3, 4));
  for (const CornerFrame& f : frames.corners) {
    const Vec3 t{f.tangent[0], f.tangent[1], f.tangent[2]};
    const Vec3 b{f.bitangent[0], f.bitangent[1], f.bitangent[2]};
    const Vec3 n{f.normal[0], f.normal[1], f.normal[2]};
    const auto dot3 = [](const Vec3& a, const Vec3& c) { return a[0] * c[0] + a[1] * c[1] + a[2] * c[2]; };
    EXPECT_NEAR(dot3(t, t), 1, 1e-6);
    EXPECT_NEAR(dot3(b, b), 1, 1e-6);
    EXPECT_NEAR(dot3(n, n), 1, 1e-6);
    EXPECT_NEAR(dot3(t, b), 0, 1e-6);
    EXPECT_NEAR(dot3(t, n), 0, 1e-6);
    EXPECT_NEAR(dot3(b, n), 0, 1e-6);
  }
}

// Two coplanar triangles of a square whose frames agree along the diagonal.
Mesh two_triangle_square(std::int32_t second_tex) {
  Mesh mesh;
  mesh.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  mesh.tex_coords = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1};
  mesh.faces = {0, 0, 1, 1, 2, 2, 0, second_tex, 2, 2, 3, 3};
  return mesh;
}

TEST(CornerFrames, CornersWeldOnlyWithTheSameTextureIndex) {
  // Equal frames either way; the welded corner takes its representative's
  // frame, which the weld of equal frames leaves as it was.
  const CornerFrames same = build_corner_frames(two_triangle_square(0));
  const CornerFrames other = build_corner_frames(two_triangle_square(4));
  for (const CornerFrames* frames : {&same, &other}) {
    for (const CornerFrame& f : frames->corners) {
      expect_near3(f.tangent, {1, 0, 0}, "tangent along u");
      expect_near3(f.bitangent, {0, 1, 0}, "bitangent along v");
      expect_near3(f.normal, {0, 0, 1}, "normal");
    }
  }
  // A slanted second triangle shows the weld: with one texture index the
  // shared corner averages both frames, with two it keeps its own.
  Mesh bent = two_triangle_square(0);
  bent.points[11] = 0.05f;       // point 3 lifted a little
  bent.smoothing_groups = {0, 0};  // flat normals: only the weld joins them
  Mesh bent_other = bent;
  bent_other.faces[7] = 4;
  const CornerFrames welded = build_corner_frames(bent);
  const CornerFrames apart = build_corner_frames(bent_other);
  EXPECT_EQ(welded.corners[0], welded.corners[3]) << "welded corners share one frame";
  EXPECT_NE(apart.corners[0], apart.corners[3]) << "different texture indices never weld";
}

TEST(CornerFrames, EqualTextureCoordinatesTakeTheLongerEdge) {
  Mesh mesh;
  mesh.points = {0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0};
  mesh.faces = {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
  mesh.smoothing_groups = {0, 0};
  const CornerFrames frames = build_corner_frames(mesh);
  // First edge longer: it is the tangent, the bitangent is normal x tangent.
  expect_near3(frames.corners[0].tangent, {1, 0, 0}, "first edge");
  expect_near3(frames.corners[0].bitangent, {0, 1, 0}, "normal x tangent");
  // Second edge longer: it is the bitangent.
  expect_near3(frames.corners[3].bitangent, {0, 1, 0}, "second edge");
  expect_near3(frames.corners[3].tangent, {1, 0, 0}, "second edge x normal");
}

TEST(CornerFrames, OrthonormalizeTurnsBothAxesByHalfTheirError) {
  const Frame f = orthonormalize_frame({0, 0, 2}, {1, 0, 0}, {1, 1, 0});
  // 45 degrees apart: each turns by 22.5 degrees away from the other.
  const double a = std::acos(-1.0) / 8;
  EXPECT_NEAR(f.tangent[0], std::cos(a), 1e-12);
  EXPECT_NEAR(f.tangent[1], -std::sin(a), 1e-12);
  EXPECT_NEAR(f.bitangent[0], std::sin(a), 1e-12);
  EXPECT_NEAR(f.bitangent[1], std::cos(a), 1e-12);
  EXPECT_EQ(f.normal, (Vec3{0, 0, 1}));
  // Nearly parallel: the bitangent is rebuilt from normal x tangent, on
  // the side of the given one.
  const Frame flat = orthonormalize_frame({0, 0, 1}, {1, 0, 0}, {-1, -0.01, 0});
  EXPECT_NEAR(flat.bitangent[1], -1, 1e-12);
}

// Bit for bit: not-a-number entries compare as well.
bool same_frames(const CornerFrames& a, const CornerFrames& b) {
  return a.corners.size() == b.corners.size() &&
         std::memcmp(a.corners.data(), b.corners.data(), a.corners.size() * sizeof(CornerFrame)) == 0;
}

// Random meshes whose points many triangles share: points on a small
// lattice (so that normals repeat and corners weld) or anywhere, texture
// coordinates from a few values, some triangles copied, flat, invalid or
// with a point that is not a number, and smoothing groups of every kind.
struct RandomMeshes {
  std::size_t points = 8;
  std::size_t triangles = 200;
  std::size_t tex_coords = 3;
  enum Groups { kNone, kEqual, kZero, kMasks } groups = kNone;
  bool lattice = true;
  double nan = 0;  // the share of points that are not a number

  Mesh make(std::mt19937& rng) const {
    std::uniform_int_distribution<int> cell(0, 2);
    std::uniform_real_distribution<float> anywhere(-1, 1);
    std::uniform_real_distribution<double> chance(0, 1);
    Mesh mesh;
    for (std::size_t p = 0; p < points * 3; ++p) {
      mesh.points.push_back(lattice ? static_cast<float>(cell(rng)) : anywhere(rng));
    }
    for (std::size_t p = 0; p < points; ++p) {
      if (chance(rng) < nan) mesh.points[p * 3 + 1] = std::numeric_limits<float>::quiet_NaN();
    }
    for (std::size_t t = 0; t < tex_coords * 2; ++t) mesh.tex_coords.push_back(static_cast<float>(cell(rng)) / 2);
    std::uniform_int_distribution<std::int32_t> point(-1, static_cast<std::int32_t>(points));
    std::uniform_int_distribution<std::int32_t> tex(0, static_cast<std::int32_t>(tex_coords));
    std::uniform_int_distribution<std::uint32_t> mask(0, 7);
    for (std::size_t i = 0; i < triangles; ++i) {
      const std::size_t face = mesh.faces.size();
      if (face >= 6 && chance(rng) < 0.2) {
        const std::size_t copied = std::uniform_int_distribution<std::size_t>(0, face / 6 - 1)(rng) * 6;
        for (std::size_t k = 0; k < 6; ++k) mesh.faces.push_back(mesh.faces[copied + k]);
      } else {
        for (std::size_t k = 0; k < 3; ++k) mesh.faces.insert(mesh.faces.end(), {point(rng), tex(rng)});
      }
      if (groups == kMasks) mesh.smoothing_groups.push_back(mask(rng) << (i % 3) * 2);
    }
    if (groups == kEqual) mesh.smoothing_groups.assign(triangles, 6);
    if (groups == kZero) mesh.smoothing_groups.assign(triangles, 0);
    return mesh;
  }
};

TEST(CornerFrames, RandomMeshesGiveThePlainAlgorithmsFramesBitForBit) {
  using R = RandomMeshes;
  const struct {
    const char* name;
    RandomMeshes meshes;
  } cases[] = {
      {"few corners a point", {40, 60, 4, R::kNone}},
      {"many corners a point", {6, 400, 3, R::kNone}},
      {"equal masks", {6, 300, 2, R::kEqual}},
      {"zero masks", {6, 300, 2, R::kZero}},
      {"masks that merge", {6, 300, 3, R::kMasks}},
      {"few masks a point", {30, 60, 3, R::kMasks}},
      {"points anywhere", {5, 400, 8, R::kNone, false}},
      {"points anywhere, masks", {5, 400, 8, R::kMasks, false}},
      {"points not a number", {6, 300, 3, R::kNone, true, 0.3}},
  };
  std::mt19937 rng(112);
  for (const auto& c : cases) {
    for (int round = 0; round < 40; ++round) {
      const Mesh mesh = c.meshes.make(rng);
      ASSERT_TRUE(same_frames(build_corner_frames(mesh), testing::reference_corner_frames(mesh)))
          << c.name << ", round " << round;
    }
  }
}

// One point shared by thousands of triangles of every direction: their
// corners are looked up by normal, and weld as the plain walk welds them.
TEST(CornerFrames, AFanOfThousandsOfDirectionsWeldsAsThePlainWalkDoes) {
  std::mt19937 rng(7);
  std::normal_distribution<float> around(0, 1);
  Mesh fan;
  fan.points = {0, 0, 0};
  fan.tex_coords = {0, 0, 1, 0, 0, 1};
  for (std::int32_t i = 0; i < 3000; ++i) {
    for (int k = 0; k < 6; ++k) fan.points.push_back(i % 3 == 0 ? static_cast<float>(k % 3) - 1 : around(rng));
    fan.faces.insert(fan.faces.end(), {0, 0, 2 * i + 1, 1, 2 * i + 2, 2});
  }
  for (const auto& groups : {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>(3000, 0)}) {
    fan.smoothing_groups = groups;
    EXPECT_TRUE(same_frames(build_corner_frames(fan), testing::reference_corner_frames(fan)))
        << (groups.empty() ? "smoothed" : "flat");
  }
}

// Built again from an earlier state of the mesh: the points of triangles
// that moved, or whose new texture coordinates give another face frame,
// are built anew; every other corner keeps what the earlier frames hold
// (here marked, to tell them apart). Other faces build everything.
TEST(CornerFrames, AChangedMeshBuildsOnlyThePointsOfChangedFaceFrames) {
  std::mt19937 rng(30);
  Mesh before = RandomMeshes{40, 60, 0, RandomMeshes::kMasks}.make(rng);
  // The first valid triangle maps the texture; all others map it evenly,
  // so that their frames follow their edges alone.
  before.tex_coords = {0, 0, 1, 0, 0, 1, 0.5f, 0.5f};
  const CornerFrames plain = build_corner_frames(before);
  std::size_t mapped = 0;
  while (plain.corners[mapped * 3].present == 0) ++mapped;
  for (std::size_t i = 0; i < before.faces.size() / 6; ++i) {
    for (std::size_t k = 0; k < 3; ++k) before.faces[i * 6 + k * 2 + 1] = i == mapped ? static_cast<std::int32_t>(k) : 3;
  }
  CornerFrames marked = build_corner_frames(before);
  for (CornerFrame& f : marked.corners) f.present = 7;
  const auto on_triangles = [&](const std::function<bool(std::size_t)>& which) {
    std::vector<std::int32_t> points;
    for (std::size_t i = 0; i < before.faces.size() / 6; ++i) {
      if (plain.corners[i * 3].present == 1 && which(i)) {
        for (std::size_t k = 0; k < 3; ++k) points.push_back(before.faces[i * 6 + k * 2]);
      }
    }
    return points;
  };
  const std::int32_t moved = before.faces[mapped * 6];
  const struct {
    const char* name;
    std::function<void(Mesh&)> change;
    std::vector<std::int32_t> built;  // the points built again
  } cases[] = {
      {"nothing", [](Mesh&) {}, {}},
      {"the even mapping's coordinates", [](Mesh& m) { m.tex_coords[6] = 0.25f; }, {}},
      {"the mapping turned", [](Mesh& m) { m.tex_coords = {0, 0, 0, 1, 1, 0, 0.5f, 0.5f}; },
       on_triangles([&](std::size_t i) { return i == mapped; })},
      {"a point moved", [&](Mesh& m) { m.points[static_cast<std::size_t>(moved) * 3 + 2] += 0.25f; },
       on_triangles([&](std::size_t i) {
         return before.faces[i * 6] == moved || before.faces[i * 6 + 2] == moved || before.faces[i * 6 + 4] == moved;
       })},
  };
  for (const auto& c : cases) {
    Mesh now = before;
    c.change(now);
    const CornerFrames built = build_corner_frames(now, before, marked);
    const CornerFrames whole = build_corner_frames(now);
    ASSERT_EQ(built.corners.size(), whole.corners.size()) << c.name;
    for (std::size_t k = 0; k < whole.corners.size(); ++k) {
      if (whole.corners[k].present == 0) continue;
      const bool again = std::find(c.built.begin(), c.built.end(), now.faces[k * 2]) != c.built.end();
      EXPECT_EQ(built.corners[k], again ? whole.corners[k] : marked.corners[k]) << c.name << ", corner " << k;
    }
  }
  Mesh refaced = before;
  std::swap(refaced.faces[0], refaced.faces[2]);
  EXPECT_EQ(build_corner_frames(refaced, before, marked), build_corner_frames(refaced)) << "other faces";
}

// Random changes of points and texture coordinates: what is built from the
// earlier frames is what is built whole, bit for bit.
TEST(CornerFrames, FramesBuiltFromEarlierOnesAreTheWholeBuildsBitForBit) {
  std::mt19937 rng(64);
  std::uniform_real_distribution<double> chance(0, 1);
  for (const RandomMeshes& kind : {RandomMeshes{30, 80, 6, RandomMeshes::kNone}, RandomMeshes{8, 200, 4, RandomMeshes::kMasks},
                                   RandomMeshes{8, 200, 3, RandomMeshes::kNone, false, 0.1}}) {
    Mesh mesh = kind.make(rng);
    CornerFrames frames = build_corner_frames(mesh);
    for (int step = 0; step < 30; ++step) {
      Mesh next = mesh;
      for (float& v : next.points) {
        if (chance(rng) < 0.05) v += 0.5f;
      }
      for (float& v : next.tex_coords) {
        if (chance(rng) < 0.2) v = static_cast<float>(chance(rng) < 0.5 ? 0.5 : chance(rng));
      }
      const CornerFrames built = build_corner_frames(next, mesh, frames);
      ASSERT_TRUE(same_frames(built, build_corner_frames(next))) << "step " << step;
      mesh = std::move(next);
      frames = built;
    }
  }
}

TEST(CornerFrames, MeshMutRebuildsFramesAndMaterialMutDoesNot) {
  Scene3D scene;
  const MeshId id = scene.add_mesh(corner_of_a_cube({0, 0, 0}));
  const MaterialId material = scene.add_material({});
  const std::shared_ptr<const CornerFrames> first = corner_frames(scene, id);
  EXPECT_EQ(corner_frames(scene, id), first) << "cached";
  scene.material_mut(material).opacity = 0.5;
  EXPECT_EQ(corner_frames(scene, id), first) << "a material change keeps the frames";
  scene.mesh_mut(id).points[2] = 1;  // point 0 moves out of the z = 0 plane
  const std::shared_ptr<const CornerFrames> again = corner_frames(scene, id);
  EXPECT_NE(again, first);
  EXPECT_NE(again->corners[0].normal, first->corners[0].normal) << "new normals";
  expect_near3(first->corners[0].normal, {0, 0, 1}, "the old frames stay as they were");
}

TEST(CornerFrames, MaterialMutCopiesASharedMaterial) {
  Scene3D scene;
  PhongMaterial red;
  red.diffuse = {1, 0, 0, 1};
  const MaterialId id = scene.add_material(red);
  const PhongMaterial* before = scene.materials[id].get();
  scene.material_mut(id).opacity = 0.75;
  EXPECT_EQ(scene.materials[id].get(), before) << "the sole owner changes in place";
  const std::shared_ptr<const PhongMaterial> other_scene = scene.materials[id];
  scene.material_mut(id).opacity = 0.25;
  EXPECT_NE(scene.materials[id].get(), before);
  EXPECT_EQ(other_scene->opacity, 0.75) << "the other holder keeps its values";
  EXPECT_EQ(scene.materials[id]->opacity, 0.25);
  EXPECT_EQ(scene.materials[id]->diffuse, (Rgba{1, 0, 0, 1}));
}

}  // namespace
}  // namespace dori_ui::scene3d::mesh
