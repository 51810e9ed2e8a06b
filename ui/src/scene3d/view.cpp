#include "dori/ui/scene3d/view.hpp"

#include <stdexcept>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::scene3d::view {

using node::NodeId;

namespace {

// This thread's SubScenes waiting for render_pending, and its switch.
struct Invalidated {
  std::vector<std::shared_ptr<SubScene>> list;
  bool defer_to_pulse = false;
};

Invalidated& invalidated() {
  thread_local Invalidated state;
  return state;
}

}  // namespace

SubScene::Borrow::Borrow(SubScene& sub) : sub_(sub) {
  if (sub_.borrowed_) throw std::logic_error("a SubScene's state was taken while it was taken");
  sub_.borrowed_ = true;
}

SubScene::Borrow::~Borrow() { sub_.borrowed_ = false; }

std::shared_ptr<SubScene> SubScene::create(ui::Ui& ui, Scene3D scene, SceneNodeId root, SceneNodeId camera) {
  node::CanvasData picture;
  picture.width = 10;
  picture.height = 10;
  const NodeId canvas = ui.create(node::Kind(std::move(picture)), "Canvas", {"canvas"});
  const NodeId host = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {canvas});
  SubSceneState state;
  state.scene = std::move(scene);
  state.root = root;
  state.camera = camera;
  auto sub = std::make_shared<SubScene>(host, canvas, std::move(state));
  const auto follow_size = [sub](ui::Ui& u, NodeId id) {
    double width = 0;
    double height = 0;
    if (const node::Node* n = u.node(id)) {
      const auto* own = n->kind.get<node::CanvasData>();
      width = own ? own->width : n->width;
      height = own ? own->height : n->height;
    }
    u.set_size(sub->canvas, width, height);
    invalidate(sub, u);
  };
  ui.on(host, event::kWidthChanged, follow_size);
  ui.on(host, event::kHeightChanged, follow_size);
  ui.on(host, event::kSceneChanged, [sub](ui::Ui& u, NodeId) { invalidate(sub, u); });
  ui.set_data(host, sub);
  invalidate(sub, ui);
  return sub;
}

void SubScene::invalidate(const std::shared_ptr<SubScene>& sub, ui::Ui& ui) {
  if (sub->borrowed_) throw std::logic_error("a frame was asked for while the SubScene's state was taken");
  if (sub->state_.pending) return;
  sub->state_.pending = true;
  Invalidated& waiting = invalidated();
  if (waiting.defer_to_pulse) {
    waiting.list.push_back(sub);
    return;
  }
  // Before the event loop runs there is no pulse to wait for.
  ui.post_task([sub](ui::Ui& u) { sub->render_now(u); }, "dori_ui::scene3d::view::SubScene::invalidate");
}

void SubScene::render_now(ui::Ui&) {
  if (borrowed_) throw std::logic_error("a frame was rendered while the SubScene's state was taken");
  state_.pending = false;
  state_.last_render_start = dori::clock::steady_now();
}

ViewerState SubScene::set_camera(std::shared_ptr<SubScene> sub, SceneNodeId model_root, SceneNodeId turntable,
                                 SceneNodeId camera, TransformId turn, double start_angle) {
  return {std::move(sub), std::make_shared<double>(start_angle), std::make_shared<double>(0.0), model_root, turntable,
          camera, turn};
}

std::size_t render_pending(ui::Ui& ui) {
  return render_pending_with(ui, [](SubScene& sub, ui::Ui& u) { sub.render_now(u); });
}

std::size_t render_pending_with(ui::Ui& ui, const Render& render) {
  std::size_t rendered = 0;
  for (int pass = 0; pass < 4; ++pass) {
    const std::vector<std::shared_ptr<SubScene>> list = std::exchange(invalidated().list, {});
    if (list.empty()) break;
    for (const std::shared_ptr<SubScene>& sub : list) render(*sub, ui);
    rendered += list.size();
  }
  return rendered;
}

void set_defer_to_pulse(bool on) { invalidated().defer_to_pulse = on; }

bool defer_to_pulse() { return invalidated().defer_to_pulse; }

}  // namespace dori_ui::scene3d::view
