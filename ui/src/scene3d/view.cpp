#include "dori/ui/scene3d/view.hpp"

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::scene3d::view {

using node::NodeId;

std::shared_ptr<SubScene> SubScene::create(ui::Ui& ui, Scene3D scene, SceneNodeId root) {
  node::CanvasData picture;
  picture.width = 10;
  picture.height = 10;
  const NodeId canvas = ui.create(node::Kind(std::move(picture)), "Canvas", {"canvas"});
  const NodeId host = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {canvas});
  auto sub = std::make_shared<SubScene>();
  sub->scene = std::move(scene);
  sub->host = host;
  sub->canvas = canvas;
  sub->root = root;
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

void SubScene::invalidate(const std::shared_ptr<SubScene>& scene, ui::Ui& ui) {
  if (scene->pending) return;
  scene->pending = true;
  ui.post_task([scene](ui::Ui& u) { scene->render_now(u); }, "dori_ui::scene3d::view::SubScene::invalidate");
}

void SubScene::render_now(ui::Ui&) {
  pending = false;
  last_render_start = dori::clock::steady_now();
}

}  // namespace dori_ui::scene3d::view
