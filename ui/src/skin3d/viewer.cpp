/*
 * Builds a player model from skin bytes and shows it in a sub-scene that can be dragged, zoomed
 * and left to turn by itself. build_player_model makes the scene without a Ui, and
 * create_viewer_with then adds the turntable, camera and lights and hooks up the handlers.
 * Dragging and AutoTurn change the same yaw through pointers in copies of one ViewerHandle, and
 * write_turn carries that value into the scene. A shared interacted flag tells AutoTurn when the
 * user has taken over.
 */
#include "dori/ui/skin3d/viewer.hpp"

#include <algorithm>
#include <utility>

#include "dori/ui/event/event.hpp"
#include "dori/ui/skin3d/player_model.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"
#include "dori/ui/skin3d/worn_items.hpp"
#include "dori/ui/ui/ui.hpp"
#include "skin3d/in_use.hpp"

namespace dori_ui::skin3d {

namespace {

using scene3d::SceneNodeId;
using scene3d::view::SubScene;

scene3d::NodeTransform turn(double yaw) { return scene3d::NodeTransform::rotation(yaw, {0, 0, 0}, {0, 1, 0}); }

// Callers change the yaw first. The borrow lasts for the one assignment and is over before
// invalidate is called.
void write_turn(ui::Ui& ui, const ViewerHandle& handle) {
  handle.sub_scene->borrow()->scene.transforms.at(handle.turn) = turn(*handle.yaw);
  SubScene::invalidate(handle.sub_scene, ui);
}

}  // namespace

// A null interacted is allowed and means that nobody wants to know of presses and drags. nearest
// must not be below kCameraFarthest, since the two bound the clamp on zooming.
void add_orbit_handlers(ui::Ui& ui, const ViewerHandle& handle, double nearest, std::shared_ptr<bool> interacted) {
  const node::NodeId host = handle.sub_scene->host;
  ui.node(host)->pick_on_bounds = 1;
  const auto touched = [interacted] {
    if (interacted) *interacted = true;
  };
  // Sets the starting point for a drag; without it the first drag event would measure from where
  // the previous drag ended and the figure would jump.
  ui.set_event_handler(host, event::EventType::Pressed, [handle, touched](ui::Ui&, event::InputEvent& ev) {
    *handle.last_x = ev.scene_x;
    touched();
  });
  ui.set_event_handler(host, event::EventType::Dragged, [handle, touched](ui::Ui& u, event::InputEvent& ev) {
    *handle.yaw += (ev.scene_x - *handle.last_x) * kDegreesPerPixel;
    // The yaw gains just the movement since the last event, so last_x has to be renewed after each
    // step.
    write_turn(u, handle);
    *handle.last_x = ev.scene_x;
    touched();
  });
  ui.add_event_handler(host, event::EventType::Scroll, [handle, nearest](ui::Ui& u, event::InputEvent& ev) {
    {
      const SubScene::Borrow state = handle.sub_scene->borrow();
      double& z = state->scene.node(handle.camera).translate[2];
      // Scrolling by 40 moves the camera 6 units along z, within the limits. The reference z is
      // valid only while the borrow is held, hence the inner block.
      z = std::clamp(z + ev.delta_y * 0.15, kCameraFarthest, nearest);
    }
    SubScene::invalidate(handle.sub_scene, u);
    ev.consumed = true;
  });
}

void AutoTurn::step(ui::Ui& ui, std::uint64_t now) {
  // A call that arrives while another step holds busy does nothing.
  const InUse guard(busy);
  if (!guard) return;
  // Reading the flag also clears it, so one touch starts the rest period once and a continuing
  // drag keeps renewing it.
  if (std::exchange(*interacted, false)) last_interaction = now;
  // Seconds since the last frame, 0 on the first one. The cap of 0.05 keeps the figure from
  // leaping after a pause: a gap of 2 s turns it no further than one of 50 ms.
  const double dt = last_frame ? std::min(static_cast<double>(now - last_frame) / 1e9, 0.05) : 0;
  // Updated while resting too, so that turning resumes with an ordinary frame gap.
  last_frame = now;
  const bool resting = last_interaction && now - *last_interaction <= kRestNs;
  // Turning by itself it is an idle animation: on the processor, 30 frames a
  // second.
  *handle.sub_scene->borrow()->interval =
      !resting && scene3d::view::frames_on_processor() ? scene3d::view::kProcessorIdleInterval : 16.0;
  if (resting) return;
  *handle.yaw += kTurnPerSecond * dt;
  write_turn(ui, handle);
}

scene3d::MaterialId add_skin_material(scene3d::Scene3D& scene, const model::SkinPixels& skin) {
  scene3d::PhongMaterial material;
  material.diffuse_map = model::skin_texture(skin);
  return scene.add_material(std::move(material));
}

// The cape is made from the first frame alone; the last argument is 2048 for a still cape and 512
// for one with several frames.
std::optional<scene3d::CapeParts> add_cape_of(scene3d::Scene3D& scene, const std::vector<CapeFrame>& frames) {
  if (frames.empty()) return std::nullopt;
  const CapeFrame& first = frames.front();
  return scene3d::add_cape(scene, {first.image.width, first.image.height, first.image.pixels},
                           frames.size() == 1 ? 2048 : 512);
}

namespace {

// Counts per thread, so builds on another thread do not show in player_models_built_here.
std::uint64_t& models_built_here() {
  thread_local std::uint64_t count = 0;
  return count;
}

}  // namespace

std::optional<PlayerModel> build_player_model(std::span<const std::uint8_t> skin, bool slim,
                                              std::optional<std::vector<CapeFrame>> cape_frames) {
  const std::optional<model::SkinPixels> sheet = model::normalize_skin(skin);
  if (!sheet) return std::nullopt;
  // Counted after the skin has been accepted; refused skins leave the number as it was.
  ++models_built_here();
  PlayerModel built;
  built.slim = slim;
  scene3d::Scene3D& scene = built.scene;
  built.root = scene.add_node(scene3d::Group{});
  const scene3d::MaterialId material = add_skin_material(scene, *sheet);
  const std::array<model::PartBox, 6> parts = model::standard_parts(slim);
  for (const model::PartBox& part : parts) scene3d::add_box_part(scene, built.root, material, part);
  // The relief of all six parts forms one mesh here, unlike the posed figure, where parts move
  // separately. It is none for a skin with a blank outer layer.
  if (const auto relief = model::build_player(scene, *sheet, parts)) scene.attach(built.root, *relief);
  built.cape_frames = std::move(cape_frames).value_or(std::vector<CapeFrame>{});
  built.cape = add_cape_of(scene, built.cape_frames);
  if (built.cape) scene.attach(built.root, built.cape->group);
  return built;
}

std::uint64_t player_models_built_here() { return models_built_here(); }

std::optional<node::NodeId> create_viewer_with(ui::Ui& ui, std::span<const std::uint8_t> skin, bool slim,
                                               ViewerOptions options) {
  // The frames are taken out of the options because they travel inside the model from here on; the
  // other overload reads them from there.
  std::optional<PlayerModel> model = build_player_model(skin, slim, std::exchange(options.cape_frames, std::nullopt));
  if (!model) return std::nullopt;
  return create_viewer_with(ui, std::move(*model), std::move(options));
}

node::NodeId create_viewer_with(ui::Ui& ui, PlayerModel model, ViewerOptions options) {
  scene3d::Scene3D scene = std::move(model.scene);
  const SceneNodeId root = model.root;
  const std::optional<scene3d::CapeParts> cape = model.cape;
  std::vector<CapeFrame> frames = std::move(model.cape_frames);
  const bool slim = model.slim;
  const SceneNodeId turntable = scene.add_node(scene3d::Group{});
  // The figure hangs on the turntable, but the camera and lights hang on top, so changing the yaw
  // turns the figure while the view and lighting stay put.
  scene.attach(turntable, root);
  const scene3d::TransformId rotation = scene.add_transform(turntable, turn(options.yaw));
  const SceneNodeId camera = scene.add_node(scene3d::Camera{30, 0.1, 1000});
  scene.node(camera).translate[2] = kCameraStart;
  const SceneNodeId top = scene.add_node(scene3d::Group{});
  scene.attach(top, turntable);
  scene.attach(top, camera);
  scene3d::add_viewer_lights(scene, top);

  // The scene is moved into the sub-scene here, so later changes must go through sub, using the
  // node ids gathered above.
  std::shared_ptr<SubScene> sub = SubScene::create(ui, std::move(scene), top, camera);
  const auto handle = std::make_shared<ViewerHandle>(
      SubScene::set_camera(sub, root, turntable, camera, rotation, options.yaw));
  const node::NodeId host = sub->host;
  ui.node(host)->pick_on_bounds = options.drag ? 1 : 0;
  ui.set_data(host, handle);
  if (cape) animate_cape(ui, sub, *cape, std::move(frames));
  if (auto built = std::exchange(options.on_built, nullptr)) built(ui, sub, root);
  wear3d::attach(ui, sub, root, std::nullopt, slim);
  // Shared by the orbit handlers and AutoTurn. With dragging off no handler is given it, so the
  // turning does not pause.
  const auto interacted = std::make_shared<bool>(false);
  if (options.drag) add_orbit_handlers(ui, *handle, kCameraNearest, interacted);
  if (options.auto_rotate) {
    auto turning = std::make_shared<AutoTurn>(AutoTurn{*handle, interacted, std::nullopt});
    ui.set_data(host, turning);
    scene3d::view::while_shown_paced(ui, host, nullptr,
                                     [turning](ui::Ui& u, std::uint64_t now) { turning->step(u, now); },
                                     "dori_ui::skin3d::create_viewer_with");
  }
  return host;
}

}  // namespace dori_ui::skin3d
