// The wings viewer: a root node in someone's 3-D scene that shows the wing
// the owner asks for and moves it on every shown frame; and the store wing
// card's 3-D stage.

#include <algorithm>
#include <cmath>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_ui::wings3d {

namespace {

using scene3d::view::SubScene;

}  // namespace

std::pair<SubSceneHandle, WingsHandle> create(ui::Ui& ui, const dori_core::Env& data, SubSceneHandle sub,
                                              scene3d::SceneNodeId parent) {
  auto wings = std::make_shared<Wings3D>();
  {
    const SubScene::Borrow state = sub->borrow();
    wings->root = state->scene.add_node(scene3d::Group{});
    state->scene.attach(parent, wings->root);
  }
  SubScene::invalidate(sub, ui);
  wings->data = data;
  scene3d::view::while_shown_paced(
      ui, sub->host, nullptr, [sub, wings](ui::Ui& u, std::uint64_t t) { frame(sub, *wings, u, t); },
      "dori_ui::wings3d::create");
  return {sub, wings};
}

void set_look(const SubSceneHandle& sub, const WingsHandle& wings, ui::Ui& ui, std::string_view wing_id) {
  const std::optional<dori_core::data::wings::Wing> record = dori_core::data::wings::find(wings->data, wing_id);
  if (!record) {
    clear(sub->borrow()->scene, *wings);
    SubScene::invalidate(sub, ui);
    return;
  }
  if (wings->wing && wings->wing->id == wing_id) return;
  std::shared_ptr<const WingModel> model = load_wings(wings->data, wing_id);
  if (!model) return;
  {
    const SubScene::Borrow state = sub->borrow();
    clear(state->scene, *wings);
    build(state->scene, *wings, *record, std::move(model));
    animate(*wings, state->scene, 0.0f);
  }
  SubScene::invalidate(sub, ui);
}

void frame(const SubSceneHandle& sub, Wings3D& wings, ui::Ui& ui, std::uint64_t t) {
  if (!wings.wing) {
    wings.last_tick = t;
    return;
  }
  float dt = 0;
  if (wings.last_tick) {
    dt = std::clamp(static_cast<float>(static_cast<double>(t - *wings.last_tick) / 1e9), 0.0f, 0.1f);
  }
  wings.last_tick = t;
  animate(wings, sub->borrow()->scene, dt);
  SubScene::invalidate(sub, ui);
}

double stage_camera_z(double radius, double min_y, double max_y) {
  const double height = max_y - min_y;
  const double span = std::isnan(radius) ? height : std::max(2 * radius, height);
  return -span * 1.15 * 0.5 / 0.2679491924311227;
}

void hover_stage(ui::Ui& ui, const dori_core::Env& data, const HoverStage& stage) {
  if (*stage.made || !ui.live(stage.host) || !ui.live(stage.card)) return;
  if ((ui.node(stage.card)->state & node::kHover) == 0) return;
  const auto [width, height] = scene3d::view::host_size(ui, stage.host);
  if (!(width >= 8) || !(height >= 8)) return;
  if (!load_wings(data, stage.wing_id)) return;
  using namespace scene3d;
  Scene3D scene;
  const SceneNodeId wings_parent = scene.add_node(Group{});
  const SceneNodeId turned = scene.add_node(Group{});
  scene.attach(turned, wings_parent);
  scene.add_transform(turned, NodeTransform::rotation(180, {0, 0, 0}, {0, 1, 0}));
  const SceneNodeId camera = scene.add_node(Camera{30, 0.1, 1000});
  const SceneNodeId root = scene.add_node(Group{});
  scene.attach(root, turned);
  scene.attach(root, camera);
  add_viewer_lights(scene, root);
  const SubSceneHandle sub = SubScene::create(ui, std::move(scene), root, camera);
  const auto [s, wings] = create(ui, data, sub, wings_parent);
  wings->mode = 2;
  set_look(sub, wings, ui, stage.wing_id);
  {
    const SubScene::Borrow state = sub->borrow();
    RadialExtent extent;
    state->scene.radial_extent(turned, kIdentity, extent);
    if (extent.has_value) {
      state->scene.node(camera).translate = {0, (extent.min_y + extent.max_y) * 0.5,
                                             stage_camera_z(extent.radius, extent.min_y, extent.max_y)};
    }
  }
  SubScene::invalidate(sub, ui);
  ui.set_min_size(sub->host, width, height);
  ui.set_pref_size(sub->host, width, height);
  ui.set_max_size(sub->host, width, height);
  ui.node(sub->host)->mouse_transparent = true;
  if (ui.live(stage.placeholder)) ui.set_opacity(stage.placeholder, 0);
  ui.insert_child(stage.host, ui::Ui::kEnd, sub->host);
  *stage.made = sub->host;
}

std::function<void(ui::Ui&, std::optional<image::Image>)> hover_stage_done(dori_core::Env data, HoverStage stage) {
  return [data = std::move(data), stage = std::move(stage)](ui::Ui& ui, std::optional<image::Image>) {
    hover_stage(ui, data, stage);
  };
}

std::pair<SubSceneHandle, WingsHandle> attach_default(ui::Ui& ui, const dori_core::Env& data, SubSceneHandle sub,
                                                      scene3d::SceneNodeId figure, std::string_view wing_id) {
  auto handles = create(ui, data, std::move(sub), figure);
  handles.second->look = dori_core::data::wings::WingLook{};
  set_look(handles.first, handles.second, ui, wing_id);
  return handles;
}

}  // namespace dori_ui::wings3d
