#include "dori/ui/scene3d/picture_shift.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::scene3d {
namespace {

// A unit cube (or a tetrahedron inside the unit box) 10 units in front of a
// camera at the origin looking along +z (30 degrees, near 0.5), lit by one
// point light, every face drawn; 100 x 80 layout units.
struct Stage {
  Scene3D scene;
  SceneNodeId root = scene.add_node(Group{});
  SceneNodeId camera = scene.add_node(Camera{30, 0.5, 100});
  SceneNodeId light = scene.add_node(PointLight{1, 1, 1, 100, 1, 0, 0});
  SceneNodeId shape = 0;
  double scale = 1;

  explicit Stage(bool tetrahedron = false) {
    Mesh mesh = box_mesh(1, 1, 1);
    if (tetrahedron) {
      // Its corners lie inside the box of (-0.5, -0.5, -0.5) to (0.5, 0.5, 0.5), and
      // touch it at two points only.
      mesh.points = {-0.5f, -0.5f, -0.5f, 0.3f, -0.2f, 0.1f, -0.1f, 0.4f, 0.0f, 0.5f, 0.5f, 0.5f};
      mesh.tex_coords = {0, 0};
      mesh.faces = {0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0, 0, 0, 3, 0, 1, 0, 1, 0, 3, 0, 2, 0};
      mesh.smoothing_groups = {1, 2, 4, 8};
    }
    shape = scene.add_node(MeshView{2, scene.add_mesh(std::move(mesh)), scene.add_material({})});
    scene.node(shape).translate = {0.7, -0.4, 10};
    scene.node(light).translate = {-5, -5, 0};
    scene.attach(root, shape);
    scene.attach(root, light);
    scene.attach(root, camera);
  }

  FrameSource source() {
    ViewParams view;
    view.width = 100;
    view.height = 80;
    view.scale = scale;
    view.camera = camera;
    view.antialias = true;
    return mesh::take_frame_source(scene, root, view, true);
  }
};

// The largest distance between a projected vertex of one frame and the same
// vertex of the other: what the rasteriser is given, triangle by triangle.
double vertex_shift(const FrameSource& a, const FrameSource& b) {
  const PreparedFrame x = mesh::prepare_frame(a), y = mesh::prepare_frame(b);
  EXPECT_EQ(x.triangles.size(), y.triangles.size());
  double most = 0;
  for (std::size_t i = 0; i < std::min(x.triangles.size(), y.triangles.size()); ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      const FrameVertex& p = x.triangles[i].vertices[k];
      const FrameVertex& q = y.triangles[i].vertices[k];
      most = std::max(most, std::hypot(q.x - p.x, q.y - p.y));
    }
  }
  return most;
}

// Moves of the figure or the camera are measured where the rasteriser would
// draw them: exactly for a box's own corners, at least as far for any
// mesh inside its box, in device pixels at the window's scale.
TEST(PictureShift, IsHowFarTheDrawnVerticesMoveInDevicePixels) {
  struct Case {
    const char* what;
    bool tetrahedron;
    double scale;
    std::function<void(Scene3D&, const Stage&)> change;
  };
  const Case cases[] = {
      {"moved 0.01 across", false, 1, [](Scene3D& s, const Stage& t) { s.node(t.shape).translate[0] += 0.01; }},
      {"moved 0.01 across at twice the scale", false, 2,
       [](Scene3D& s, const Stage& t) { s.node(t.shape).translate[0] += 0.01; }},
      {"moved towards the camera", false, 1, [](Scene3D& s, const Stage& t) { s.node(t.shape).translate[2] -= 0.2; }},
      {"turned 2 degrees about its upright", false, 1,
       [](Scene3D& s, const Stage& t) {
         s.node(t.shape).rotation_axis = {0, 1, 0};
         s.node(t.shape).rotate = 2;
       }},
      {"grown by 1 per cent", false, 1, [](Scene3D& s, const Stage& t) { s.node(t.shape).scale = {1.01, 1.01, 1.01}; }},
      {"the camera moved aside", false, 1, [](Scene3D& s, const Stage& t) { s.node(t.camera).translate[1] += 0.03; }},
      {"the camera turned 0.5 degrees", false, 1, [](Scene3D& s, const Stage& t) { s.node(t.camera).rotate = 0.5; }},
      {"a mesh inside its box turned", true, 1, [](Scene3D& s, const Stage& t) { s.node(t.shape).rotate = 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage(c.tetrahedron);
    stage.scale = c.scale;
    const FrameSource before = stage.source();
    c.change(stage.scene, stage);
    const FrameSource after = stage.source();
    ASSERT_FALSE(same_picture(before, after));
    const std::optional<double> shift = picture_shift(before, after);
    ASSERT_TRUE(shift);
    const double drawn = vertex_shift(before, after);
    ASSERT_GT(drawn, 0.05);
    if (c.tetrahedron) {
      EXPECT_GE(*shift, drawn * (1 - 1e-9));
      EXPECT_LT(*shift, 3 * drawn) << "a bound, not a guess";
    } else {
      EXPECT_NEAR(*shift, drawn, 1e-9 * drawn);
    }
  }
  // The device pixels: twice the scale, twice the shift.
  Stage one, two;
  two.scale = 2;
  const FrameSource a1 = one.source(), a2 = two.source();
  one.scene.node(one.shape).translate[0] += 0.01;
  two.scene.node(two.shape).translate[0] += 0.01;
  EXPECT_NEAR(*picture_shift(a2, two.source()), 2 * *picture_shift(a1, one.source()), 1e-9);
}

// Nothing moved: no shift. Anything else than a placement changed (the
// colours, a light, the mesh, the size): no measure, the picture is drawn.
// A corner behind the camera's near plane cannot be placed on the picture.
TEST(PictureShift, OnlyPlacementsAreMeasured) {
  struct Case {
    const char* what;
    std::function<void(Stage&)> change;
    std::optional<double> shift;
  };
  const Case cases[] = {
      {"nothing", [](Stage&) {}, 0.0},
      {"its material's colour", [](Stage& s) { s.scene.material_mut(0).diffuse.red = 0.5; }, std::nullopt},
      {"the light moved", [](Stage& s) { s.scene.node(s.light).translate[0] += 0.01; }, std::nullopt},
      {"its mesh changed in place", [](Stage& s) { s.scene.mesh_mut(0).points[0] += 0.01f; }, std::nullopt},
      {"the window's scale", [](Stage& s) { s.scale = 1.25; }, std::nullopt},
      {"a corner behind the near plane", [](Stage& s) { s.scene.node(s.shape).translate[2] = 0.7; }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    const FrameSource before = stage.source();
    c.change(stage);
    const FrameSource after = stage.source();
    EXPECT_EQ(picture_shift(before, after), c.shift);
    EXPECT_EQ(same_picture(before, after), c.shift == 0.0);
  }
}

}  // namespace
}  // namespace dori_ui::scene3d
