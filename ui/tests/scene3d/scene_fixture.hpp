#pragma once
// What the viewport and render worker tests share: a cube scene and the
// render switches of a run.

#include <optional>
#include <string>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"

namespace dori_ui::testing {

// One cube under a root group, `depth` in front of the camera; `lit` adds a
// white ambient light, so every frame has something to see.
inline scene3d::Scene3D cube_scene(double depth = 0, bool lit = false) {
  using namespace scene3d;
  Scene3D scene;
  const SceneNodeId root = scene.add_node(Group{});
  const SceneNodeId cube = scene.add_node(MeshView{0, scene.add_mesh(box_mesh(1, 1, 1)), scene.add_material({})});
  scene.node(cube).translate = {0, 0, depth};
  scene.attach(root, cube);
  if (lit) scene.attach(root, scene.add_node(AmbientLight{1, 1, 1}));
  scene.attach(root, scene.add_node(Camera{}));
  return scene;
}

// For this scope DORI_UI_HEADLESS is present and DORI_3D_ASYNC as given:
// frames are rastered in place, or on the worker.
struct RenderSwitches {
  dori::testsupport::ScopedEnv headless{"DORI_UI_HEADLESS", std::string()};
  dori::testsupport::ScopedEnv async;
  explicit RenderSwitches(bool on_worker)
      : async("DORI_3D_ASYNC", on_worker ? std::optional<std::string>("1") : std::nullopt) {
    scene3d::view::reset_render_in_place_for_tests();
  }
  ~RenderSwitches() { scene3d::view::reset_render_in_place_for_tests(); }
  RenderSwitches(const RenderSwitches&) = delete;
  RenderSwitches& operator=(const RenderSwitches&) = delete;
};

// For this scope the flat animated pictures (emote figures, auras, effect
// cards) are drawn by the render worker, as in the window's event loop.
struct DrawnAway {
  RenderSwitches switches{true};
  DrawnAway() { scene3d::view::set_defer_to_pulse(true); }
  ~DrawnAway() { scene3d::view::set_defer_to_pulse(false); }
  DrawnAway(const DrawnAway&) = delete;
  DrawnAway& operator=(const DrawnAway&) = delete;
};

}  // namespace dori_ui::testing
