#pragma once
// A 3-D viewport in the node tree: a StackPane host that takes part in
// layout and the Canvas inside it that shows the rendered frames.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::scene3d {

using SceneNodeId = std::uint32_t;

// The scene a viewport owns and renders.
struct Scene3D {
  std::vector<TriangleMesh> meshes;
};

namespace view {

class SubScene {
 public:
  // Makes the host and its canvas; the canvas follows the host's size, and
  // any size or attachment change of the host asks for a new frame. The
  // host keeps the SubScene as its typed data.
  static std::shared_ptr<SubScene> create(ui::Ui& ui, Scene3D scene, SceneNodeId root);

  // Asks for one new frame, however often it is called before that frame.
  static void invalidate(const std::shared_ptr<SubScene>& scene, ui::Ui& ui);
  // Renders the frame asked for.
  void render_now(ui::Ui& ui);

  Scene3D scene;
  std::optional<dori::clock::SteadyTime> last_render_start;
  std::shared_ptr<double> interval = std::make_shared<double>(16.0);  // milliseconds between paced frames
  std::array<double, 4> fill{};                                       // background: red, green, blue, alpha
  node::NodeId host;
  node::NodeId canvas;
  SceneNodeId root = 0;
  bool pending = false;    // a frame is asked for and not started
  bool in_flight = false;  // a frame is being rendered
};

// What a paced viewer keeps between its frames.
struct ViewerState {
  ViewerState(std::shared_ptr<SubScene> scene, double initial, node::NodeId first, node::NodeId second)
      : sub_scene(std::move(scene)), value(std::make_shared<double>(initial)), first_node(first), second_node(second) {}

  std::shared_ptr<SubScene> sub_scene;
  std::shared_ptr<double> value;
  std::shared_ptr<double> elapsed = std::make_shared<double>(0.0);
  node::NodeId first_node;
  node::NodeId second_node;
};

}  // namespace view
}  // namespace dori_ui::scene3d
