#include "dori/ui/scene3d/frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace dori_ui::scene3d {
namespace {

// A scene of one triangle below a group, seen by a camera at the origin
// looking along +z: 90 degrees, near 1, far 100.
struct TriangleScene {
  Scene3D scene;
  SceneNodeId root = 0;
  SceneNodeId camera = 0;
  SceneNodeId view = 0;

  explicit TriangleScene(std::vector<float> points, std::uint8_t cull = 2) {
    root = scene.add_node(Group{});
    camera = scene.add_node(Camera{90, 1, 100});
    Mesh mesh;
    mesh.points = std::move(points);
    mesh.faces = {0, 0, 1, 0, 2, 0};
    const MeshId m = scene.add_mesh(std::move(mesh));
    view = scene.add_node(MeshView{cull, m, scene.add_material({})});
    scene.attach(root, view);
  }

  PreparedFrame frame(double size = 16) {
    ViewParams params;
    params.width = size;
    params.height = size;
    params.camera = camera;
    return mesh::prepare_frame(scene, root, params);
  }
};

TEST(FrameGeometry, NearPlaneClipsTriangles) {
  struct Case {
    const char* name;
    std::vector<float> points;
    std::size_t triangles;
  };
  const Case cases[] = {
      {"in front", {0, 0, 10, 1, 0, 10, 0, 1, 10}, 1},
      {"one vertex behind", {0, 0, 10, 1, 0, 10, 0, 1, 0.5f}, 2},
      {"two vertices behind", {0, 0, 10, 1, 0, 0.5f, 0, 1, 0.5f}, 1},
      {"all behind", {0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f}, 0},
      {"a vertex exactly at near", {0, 0, 1, 1, 0, 10, 0, 1, 10}, 1},
  };
  for (const Case& c : cases) {
    TriangleScene s(c.points);
    const PreparedFrame frame = s.frame();
    ASSERT_EQ(frame.triangles.size(), c.triangles) << c.name;
    for (const FrameTriangle& t : frame.triangles) {
      for (const FrameVertex& v : t.vertices) EXPECT_LE(v.inv_z, 1.0) << c.name << ": nothing nearer than near";
    }
  }
  // In front: projected unchanged, f = 8 pixels at 90 degrees over 16.
  TriangleScene s({0, 0, 10, 1, 0, 10, 0, 1, 10});
  const FrameTriangle t = s.frame().triangles.at(0);
  EXPECT_EQ(t.vertices[1].x, 8 + 0.8);
  EXPECT_EQ(t.vertices[2].y, 8 + 0.8);
  EXPECT_EQ(t.vertices[0].inv_z, 0.1);
  EXPECT_EQ(t.min_y, 8.0f);
  EXPECT_EQ(t.max_y, static_cast<float>(8.8));
}

TEST(FrameGeometry, CullModesKeepOneWindingOrBoth) {
  const std::vector<float> away{0, 0, 10, 1, 0, 10, 0, 1, 10};    // normal towards +z
  const std::vector<float> toward{0, 0, 10, 0, 1, 10, 1, 0, 10};  // normal towards the camera
  const std::pair<std::uint8_t, std::array<std::size_t, 2>> cases[] = {{0, {0, 1}}, {1, {1, 0}}, {2, {1, 1}}};
  for (const auto& [mode, counts] : cases) {
    EXPECT_EQ(TriangleScene(away, mode).frame().triangles.size(), counts[0]) << "mode " << int(mode);
    EXPECT_EQ(TriangleScene(toward, mode).frame().triangles.size(), counts[1]) << "mode " << int(mode);
  }
}

TEST(FrameGeometry, AtMostThreeSwitchedOnVisibleLightsAndAmbientCapped) {
  TriangleScene s({0, 0, 10, 1, 0, 10, 0, 1, 10});
  const auto light_at = [&](SceneNodeId parent, double x, bool on) {
    const SceneNodeId l = s.scene.add_node(PointLight{1, 1, 1, 100, 1, 0, 0});
    s.scene.node(l).translate = {x, 0, 0};
    s.scene.node(l).light_on = on;
    s.scene.attach(parent, l);
  };
  light_at(s.root, 1, false);
  const SceneNodeId hidden = s.scene.add_node(Group{});
  s.scene.node(hidden).visible = false;
  s.scene.attach(s.root, hidden);
  light_at(hidden, 2, true);
  for (double x : {3, 4, 5, 6}) light_at(s.root, x, true);
  for (int k = 0; k < 2; ++k) s.scene.attach(s.root, s.scene.add_node(AmbientLight{0.7, 0.7, 0.7}));
  const PreparedFrame frame = s.frame();
  ASSERT_EQ(frame.lights.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(frame.lights[k].position[0], 3.0 + static_cast<double>(k));
  EXPECT_EQ(frame.ambient, (Vec3{1, 1, 1}));
  // The light vectors of a vertex point from it to each kept light.
  const FrameVertex& v = frame.triangles.at(0).vertices[0];
  EXPECT_NE(v.lights[2], (Vec3{0, 0, 0}));
}

TEST(FrameGeometry, ACameraIdNamingAGroupGivesAnEmptyFrame) {
  TriangleScene s({0, 0, 10, 1, 0, 10, 0, 1, 10});
  ViewParams params;
  params.width = 30;
  params.height = 20;
  params.scale = 2;
  params.camera = s.root;
  const PreparedFrame frame = mesh::prepare_frame(s.scene, s.root, params);
  EXPECT_TRUE(frame.triangles.empty());
  EXPECT_TRUE(frame.materials.empty());
  EXPECT_EQ(frame.samples, 0u);
  EXPECT_EQ(frame.pixel_width, 60u);
  EXPECT_EQ(frame.pixel_height, 40u);
  EXPECT_EQ(frame.fill, 0u);
}

TEST(FrameGeometry, PixelSizesAndFillPacking) {
  EXPECT_EQ(pixel_size(0.2, 1), 1u);
  EXPECT_EQ(pixel_size(2.5, 1), 3u) << "halves away from zero";
  EXPECT_EQ(pixel_size(std::nan(""), 1), 1u);
  EXPECT_EQ(pack_fill({1, 0, 0, 0.5}), 0x80000080u);
  EXPECT_EQ(pack_fill({0.2, 0.4, 1, 1}), 0xFFFF6633u);
  TriangleScene s({0, 0, 10, 1, 0, 10, 0, 1, 10});
  const PreparedFrame frame = s.frame(0.2);
  EXPECT_EQ(frame.pixel_width, 1u);
  EXPECT_EQ(frame.pixel_height, 1u);
  EXPECT_EQ(frame.samples, 1u);
  EXPECT_EQ(frame.depth_scale, 100.0 / 99.0);
}

TEST(FrameGeometry, NonFiniteOrFarOutVerticesDropTheirTriangle) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(TriangleScene({nan, 0, 10, 1, 0, 10, 0, 1, 10}).frame().triangles.empty());
  // 16 pixels at 90 degrees: f = 8 and the centre 8, so x = 2,621,420 at z = 10
  // lands 8 pixels inside the limit, and x = 3,276,800 lands
  // 2,621,448 pixels out, too far.
  EXPECT_TRUE(TriangleScene({0, 0, 10, 3276800, 0, 10, 0, 1, 10}).frame().triangles.empty());
  EXPECT_EQ(TriangleScene({0, 0, 10, 2621420, 0, 10, 0, 1, 10}).frame().triangles.size(), 1u)
      << "just inside the limit";
}

TEST(FrameGeometry, EachMeshViewGetsItsMaterialSlot) {
  TriangleScene s({0, 0, 10, 1, 0, 10, 0, 1, 10});
  Mesh second;
  second.points = {0, 0, 10, 1, 0, 10, 0, 1, 10};
  second.faces = {0, 0, 1, 0, 2, 0};
  const SceneNodeId other = s.scene.add_node(MeshView{2, s.scene.add_mesh(second), s.scene.add_material({})});
  s.scene.attach(s.root, other);
  const PreparedFrame frame = s.frame();
  ASSERT_EQ(frame.materials.size(), 2u);
  ASSERT_EQ(frame.triangles.size(), 2u);
  EXPECT_EQ(frame.triangles[0].material, 0u);
  EXPECT_EQ(frame.triangles[1].material, 1u);
  EXPECT_EQ(frame.materials[1], s.scene.materials[std::get<MeshView>(s.scene.node(other).kind).material]);
}

// A corner of the triangle before is taken over only where it is the same
// corner: the same point, texture coordinate and tangent frame. Each
// triangle comes out as it does with an unrelated triangle before it (far
// off, sharing nothing), from a flat quad's second triangle to one bent
// off the first along their edge, one whose shared points take other
// texture coordinates in the same frame, and one cut by the near plane.
TEST(FrameGeometry, ATriangleComesOutTheSameWhateverTriangleCameBefore) {
  struct Case {
    const char* name;
    std::vector<float> points;         // 0 ... 3, then the far triangle's 4 ... 6
    std::vector<std::int32_t> second;  // the second triangle's corners
  };
  const std::vector<float> far{40, 40, 60, 41, 40, 60, 40, 41, 60};
  const Case cases[] = {
      {"a flat quad", {0, 0, 10, 2, 0, 10, 2, 2, 10, 0, 2, 10}, {0, 0, 2, 2, 3, 3}},
      {"bent along the edge", {0, 0, 10, 2, 0, 10, 2, 2, 10, 0, 2, 7}, {0, 0, 2, 2, 3, 3}},
      {"the same frame, other coordinates at the shared points", {0, 0, 10, 2, 0, 10, 2, 2, 10, 0, 2, 10},
       {0, 4, 2, 6, 3, 7}},
      {"cut by the near plane", {0, 0, 10, 2, 0, 10, 2, 2, 0.5f, 0, 2, 10}, {0, 0, 2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prepared = [&](bool far_between) {
      Mesh mesh;
      mesh.points = c.points;
      mesh.points.insert(mesh.points.end(), far.begin(), far.end());
      // The quad's coordinates, and the same a quarter along.
      mesh.tex_coords = {0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.25f, 0.25f, 0.75f, 0.25f, 0.75f, 0.75f, 0.25f, 0.75f};
      mesh.faces = {0, 0, 1, 1, 2, 2};
      if (far_between) mesh.faces.insert(mesh.faces.end(), {4, 0, 5, 1, 6, 2});
      for (std::size_t k = 0; k < 3; ++k) mesh.faces.insert(mesh.faces.end(), {c.second[k * 2], c.second[k * 2 + 1]});
      Scene3D scene;
      const SceneNodeId root = scene.add_node(Group{});
      const SceneNodeId camera = scene.add_node(Camera{90, 1, 100});
      const SceneNodeId view = scene.add_node(MeshView{2, scene.add_mesh(std::move(mesh)), scene.add_material({})});
      scene.node(view).translate = {0.25, -0.5, 0};
      scene.attach(root, view);
      const SceneNodeId light = scene.add_node(PointLight{1, 1, 1, 100, 1, 0, 0});
      scene.node(light).translate = {3, -2, 1};
      scene.attach(root, light);
      ViewParams params;
      params.width = 64;
      params.height = 64;
      params.camera = camera;
      return mesh::prepare_frame(scene, root, params);
    };
    const PreparedFrame next = prepared(false);
    PreparedFrame apart = prepared(true);
    // Without the far triangle (all its corners at z = 60), as they came.
    std::erase_if(apart.triangles, [](const FrameTriangle& t) { return t.vertices[0].inv_z < 0.02; });
    ASSERT_EQ(apart.triangles.size(), next.triangles.size());
    ASSERT_GE(next.triangles.size(), 2u);
    const auto same = [](const FrameTriangle& a, const FrameTriangle& b) {
      for (std::size_t k = 0; k < 3; ++k) {
        const FrameVertex &x = a.vertices[k], &y = b.vertices[k];
        if (std::memcmp(&x.u, &y.u, 5 * sizeof(double)) != 0 || x.eye != y.eye || x.lights != y.lights) return false;
      }
      return a.min_y == b.min_y && a.max_y == b.max_y;
    };
    for (std::size_t i = 0; i < next.triangles.size(); ++i) {
      EXPECT_TRUE(same(next.triangles[i], apart.triangles[i])) << "triangle " << i;
    }
  }
}

// A detached source is the scene as it was taken: the frame prepared from
// it later (on another thread) ignores the scene's changes since, and
// frames share one copy of a mesh until the mesh changes. Taking it builds
// no tangent frames: they are built where the source is prepared and kept
// with the copy, which the next sources of the unchanged mesh bring. An
// attached one points into the scene and owns nothing.
TEST(FrameSource, ADetachedSourceKeepsTheSceneAsItWasTaken) {
  TriangleScene s({0, 0, 10, 1, 0, 10, 0, 1, 10});
  ViewParams params;
  params.width = 16;
  params.height = 16;
  params.camera = s.camera;
  const MeshId mesh = std::get<MeshView>(s.scene.node(s.view).kind).mesh;
  const MaterialId material = std::get<MeshView>(s.scene.node(s.view).kind).material;
  const auto corners = [](const PreparedFrame& frame) {
    std::vector<double> out;
    for (const FrameTriangle& t : frame.triangles) {
      for (const FrameVertex& v : t.vertices) out.insert(out.end(), {v.x, v.y, v.inv_z});
    }
    return out;
  };
  const PreparedFrame before = s.frame();
  const FrameSource taken = mesh::take_frame_source(s.scene, s.root, params, true);
  const FrameSource again = mesh::take_frame_source(s.scene, s.root, params, true);
  ASSERT_EQ(taken.items.size(), 1u);
  EXPECT_EQ(taken.items[0].mesh, again.items[0].mesh) << "one copy while the mesh is unchanged";
  EXPECT_NE(taken.items[0].mesh.get(), &s.scene.mesh(mesh));
  const FrameSource attached = mesh::take_frame_source(s.scene, s.root, params, false);
  EXPECT_EQ(attached.items[0].mesh.get(), &s.scene.mesh(mesh));
  EXPECT_EQ(attached.items[0].mesh.use_count(), 0) << "owns nothing";
  EXPECT_EQ(corners(mesh::prepare_frame(attached)), corners(before));

  s.scene.mesh_mut(mesh).points = {0, 0, 20, 1, 0, 20, 0, 1, 20};
  s.scene.material_mut(material).diffuse = {1, 0, 0, 1};
  s.scene.node(s.view).translate = {3, 0, 0};
  const PreparedFrame later = mesh::prepare_frame(taken);
  EXPECT_EQ(corners(later), corners(before));
  EXPECT_EQ(later.materials.at(0)->diffuse, (Rgba{1, 1, 1, 1}));
  const FrameSource changed = mesh::take_frame_source(s.scene, s.root, params, true);
  EXPECT_NE(changed.items[0].mesh, taken.items[0].mesh) << "a changed mesh is copied again";
  EXPECT_FALSE(changed.items[0].frames) << "its frames are built where the source is prepared";
  const FrameSource unchanged = mesh::take_frame_source(s.scene, s.root, params, true);
  EXPECT_EQ(unchanged.items[0].copy, changed.items[0].copy);
  EXPECT_FALSE(unchanged.items[0].frames) << "none built in taking it";
  EXPECT_FALSE(mesh::cached_corner_frames(s.scene, mesh));
  const PreparedFrame prepared = mesh::prepare_frame(changed);
  const FrameSource next = mesh::take_frame_source(s.scene, s.root, params, true);
  ASSERT_TRUE(next.items[0].frames) << "what the preparation built is kept";
  EXPECT_EQ(next.items[0].frames, changed.items[0].copy->built());
  EXPECT_EQ(*next.items[0].frames, mesh::build_corner_frames(s.scene.mesh(mesh)));
  const std::vector<double> now = corners(s.frame());
  EXPECT_NE(now, corners(before)) << "the scene itself has changed";
  EXPECT_EQ(corners(prepared), now);
  EXPECT_EQ(corners(mesh::prepare_frame(next)), now);
}

}  // namespace
}  // namespace dori_ui::scene3d
