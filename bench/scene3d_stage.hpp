#pragma once
// What the 3-D benchmarks share: a textured scene of 2,000 triangles at
// 300 x 400 units, a window showing one picture, repainted whole, the
// render worker's CPU raster of a viewer's frame, and the rendering of the
// window's event loop for a test shell.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "window_painter.hpp"

namespace dori_bench {

namespace scene3d = dori_ui::scene3d;

// A sphere-like grid of 1,000 quads (2,000 triangles) with a 64 x 64
// texture, an ambient and two point lights.
struct Stage {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId root = 0;
  scene3d::SceneNodeId camera = 0;
  scene3d::MeshId mesh = 0;

  Stage() {
    root = scene.add_node(scene3d::Group{});
    scene3d::Mesh m;
    constexpr int kRings = 20, kSegments = 50;
    for (int r = 0; r <= kRings; ++r) {
      for (int s = 0; s <= kSegments; ++s) {
        const double a = M_PI * r / kRings, b = 2 * M_PI * s / kSegments;
        m.points.insert(m.points.end(), {static_cast<float>(3 * std::sin(a) * std::cos(b)),
                                         static_cast<float>(-3 * std::cos(a)),
                                         static_cast<float>(3 * std::sin(a) * std::sin(b))});
        m.tex_coords.insert(m.tex_coords.end(), {static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings});
      }
    }
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        const int a = r * (kSegments + 1) + s, b = a + kSegments + 1;
        m.faces.insert(m.faces.end(), {a, a, b, b, a + 1, a + 1, a + 1, a + 1, b, b, b + 1, b + 1});
      }
    }
    std::vector<std::uint32_t> checks(64 * 64);
    for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = ((i / 64 / 8 + i % 64 / 8) % 2) ? 0xFFE0A020 : 0xFF2040C0;
    scene3d::PhongMaterial material;
    material.diffuse_map = scene3d::texture::from_image(64, 64, checks);
    material.specular = scene3d::Rgba{1, 1, 1, 1};
    mesh = scene.add_mesh(std::move(m));
    const scene3d::SceneNodeId view = scene.add_node(scene3d::MeshView{0, mesh, scene.add_material(material)});
    scene.node(view).translate = {0, 0, 10};
    scene.attach(root, view);
    scene.attach(root, scene.add_node(scene3d::AmbientLight{0.3, 0.3, 0.3}));
    for (const scene3d::Vec3& at : {scene3d::Vec3{-20, -20, -20}, scene3d::Vec3{20, -8, -20}}) {
      const scene3d::SceneNodeId light = scene.add_node(scene3d::PointLight{0.6, 0.6, 0.6, 1000, 1, 0, 0});
      scene.node(light).translate = at;
      scene.attach(root, light);
    }
    camera = scene.add_node(scene3d::Camera{40, 0.1, 100});
    scene.attach(root, camera);
  }

  scene3d::PreparedFrame prepare(double scale) {
    scene3d::ViewParams params;
    params.width = 300;
    params.height = 400;
    params.scale = scale;
    params.camera = camera;
    params.antialias = true;
    return scene3d::mesh::prepare_frame(scene, root, params);
  }
};

// A window of one Canvas (in a StackPane root) showing the picture;
// `repaint` paints it whole, nothing kept from the paint before.
struct PictureWindow {
  dori_ui::ui::Ui ui;
  dori_ui::node::NodeId canvas;
  dori_ui::node::NodeId root;
  std::size_t window = 0;
  std::unique_ptr<dori_canvas::gfx::Surface> surface;

  PictureWindow(double width, double height, double scale, std::optional<dori_ui::image::Image> picture) {
    dori_ui::node::CanvasData data;
    data.width = width;
    data.height = height;
    canvas = ui.create(dori_ui::node::Kind(std::move(data)), "Canvas", {"canvas"});
    ui.set_canvas_image(canvas, std::move(picture));
    root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {canvas});
    dori_ui::ui::WindowSpec spec;
    spec.width = width;
    spec.height = height;
    window = ui.open_window(spec, root);
    ui.set_window_scale(window, scale);
    ui.layout();
    surface = dori_canvas::gfx::Surface::make(static_cast<int>(width * scale), static_cast<int>(height * scale));
  }
  auto repaint() {
    forget_kept_pixels(ui, window);
    ui.windows()[window].full_repaint = true;
    return ui.repaint_window(window, surface->canvas());
  }
};

// For its lifetime, frames and flat pictures go to the render worker and
// wait for the next pulse, as inside the window's event loop (a test shell
// otherwise renders them in place); the frames keep their buffers as the
// loop has them kept.
struct WindowLoopRendering {
  WindowLoopRendering() {
    dori_ui::app::keep_frame_buffers();
    ::setenv("DORI_3D_ASYNC", "1", 1);
    scene3d::view::reset_render_in_place_for_tests();
    scene3d::view::set_defer_to_pulse(true);
  }
  ~WindowLoopRendering() {
    scene3d::view::set_defer_to_pulse(false);
    ::unsetenv("DORI_3D_ASYNC");
    scene3d::view::reset_render_in_place_for_tests();
  }
  WindowLoopRendering(const WindowLoopRendering&) = delete;
  WindowLoopRendering& operator=(const WindowLoopRendering&) = delete;
};

// What the render worker does for one frame of a viewer: its scene as it
// stands prepared and rastered on the CPU at the viewer's size.
inline scene3d::CpuPixels worker_raster(scene3d::view::SubScene& sub, double width, double height) {
  scene3d::ViewParams view;
  view.width = width;
  view.height = height;
  view.antialias = true;
  const scene3d::view::SubScene::Borrow state = sub.borrow();
  view.camera = state->camera;
  return scene3d::render_cpu(scene3d::mesh::prepare_frame(state->scene, state->root, view));
}

}  // namespace dori_bench
