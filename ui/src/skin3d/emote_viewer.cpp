// The emote viewer's scene, its build step and its paced frame.

#include <cmath>

#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "skin3d/in_use.hpp"

namespace dori_ui::skin3d::emote {

namespace {

using scene3d::SceneNodeId;
using scene3d::view::SubScene;

// Counted per thread: a model built on a worker does not show in the UI thread's count. The
// reference lets build_emote_model raise it in place.
std::uint64_t& models_built_here() {
  thread_local std::uint64_t built = 0;
  return built;
}

}  // namespace

std::uint64_t emote_models_built_here() { return models_built_here(); }

// An emote that does not loop rests for kRestSeconds before it plays again; a looping one starts
// over at once.
double cycle_seconds(const Emote& emote) {
  return emote_figure::play_length(emote) + (emote.loop ? 0 : kRestSeconds);
}

void EmoteViewerState::frame(ui::Ui& ui, std::uint64_t now) {
  const InUse guard(busy);
  if (!guard) return;
  ++frames;
  std::shared_ptr<const Emote> emote;
  {
    // The lock covers only the copy of the pointer. The copy keeps this emote alive for the whole
    // frame, even if the slot is given another one meanwhile.
    const std::lock_guard lock(slot->mutex);
    emote = slot->emote;
  }
  // Emotes are told apart by pointer, so a new object in the slot plays from its start even with
  // equal content. The event time of -1 lies before t = 0, so the first window passed to
  // due_events includes the emote's first instant.
  if (restart || emote != shown) {
    restart = false;
    shown = emote;
    start = now;
    last_event_time = -1;
  }
  Pose pose = emote_figure::rest_pose();
  std::optional<dori_core::data::emotes::LimbBends> bends;
  std::vector<const FxEvent*> due;
  if (emote) {
    const double t = static_cast<double>(now - start) / 1e9;
    const double length = emote_figure::play_length(*emote);
    const double cycle = cycle_seconds(*emote);
    // The place within the cycle. With a length of 2 s and a rest of 1 s, t = 7.5 gives 1.5 and is
    // sampled, while t = 8.5 gives 2.5, past the length, and keeps the rest pose without bends.
    const double u = std::fmod(t, cycle);
    if (u <= length) bends = emote->sample(emote->fps * u, pose);
    // Takes the running time, not u, so time still goes forward from one cycle into the next.
    due = emote_figure::due_events(*emote, cycle, last_event_time, t);
    last_event_time = t;
  }
  {
    const SubScene::Borrow state = handle.sub_scene->borrow();
    // The particle group hangs beside the turntable and does not turn with it, so each spawn is
    // given the current yaw.
    for (const FxEvent* event : due) {
      spawn_particles(*event, pose, *handle.yaw, state->scene, particle_group, now, particles);
    }
    pose_figure(state->scene, figure, pose, bends);
    advance_particles(state->scene, particles, now);
  }
  SubScene::invalidate(handle.sub_scene, ui);
}

std::optional<EmoteModel> build_emote_model(std::span<const std::uint8_t> skin, bool slim) {
  const std::optional<model::SkinPixels> sheet = model::normalize_skin(skin);
  if (!sheet) return std::nullopt;
  ++models_built_here();
  EmoteModel built;
  const scene3d::MaterialId material = add_skin_material(built.scene, *sheet);
  built.root = built.scene.add_node(scene3d::Group{});
  built.figure = add_posed_figure(built.scene, built.root, material, *sheet, slim);
  return built;
}

std::optional<node::NodeId> EmoteViewerBuild::operator()(ui::Ui& ui,
                                                         std::optional<std::span<const std::uint8_t>> skin,
                                                         bool slim) {
  if (!ui.node(target_) || !skin) {
    slot_ = nullptr;
    return std::nullopt;
  }
  std::optional<EmoteModel> model = build_emote_model(*skin, slim);
  if (!model) {
    slot_ = nullptr;
    return std::nullopt;
  }
  return (*this)(ui, std::move(*model));
}

std::optional<node::NodeId> EmoteViewerBuild::operator()(ui::Ui& ui, EmoteModel model) {
  // The slot leaves the builder before the target check, so it is let go even when the target is
  // gone and nothing is built.
  EmoteSlot slot = std::exchange(slot_, nullptr);
  if (!ui.node(target_)) return std::nullopt;
  scene3d::Scene3D scene = std::move(model.scene);
  const SceneNodeId root = model.root;
  PosedFigure figure = model.figure;
  const SceneNodeId turntable = scene.add_node(scene3d::Group{});
  scene.attach(turntable, root);
  const scene3d::TransformId turn =
      scene.add_transform(turntable, scene3d::NodeTransform::rotation(kStartYaw, {0, 0, 0}, {0, 1, 0}));
  const SceneNodeId camera = scene.add_node(scene3d::Camera{30, 0.1, 1000});
  scene.node(camera).translate[2] = kCameraStart;
  const SceneNodeId particle_group = scene.add_node(scene3d::Group{});
  const SceneNodeId top = scene.add_node(scene3d::Group{});
  // Only the figure's root hangs under the turntable, so a turn leaves the camera and the
  // particles where they are.
  for (const SceneNodeId child : {turntable, particle_group, camera}) scene.attach(top, child);
  scene3d::add_viewer_lights(scene, top);

  const std::shared_ptr<SubScene> sub = SubScene::create(ui, std::move(scene), top, camera);
  auto state = std::make_shared<EmoteViewerState>();
  state->figure = std::move(figure);
  state->slot = std::move(slot);
  state->handle = SubScene::set_camera(sub, root, turntable, camera, turn, kStartYaw);
  state->particle_group = particle_group;
  const node::NodeId host = sub->host;
  ui.set_data(host, std::make_shared<ViewerHandle>(state->handle));
  ui.set_data(host, state);
  add_orbit_handlers(ui, state->handle, kCameraNearest, nullptr);
  scene3d::view::while_shown_paced(
      ui, host, nullptr, [state](ui::Ui& u, std::uint64_t now) { state->frame(u, now); },
      "dori_ui::skin3d::emote::create_emote_viewer");
  // The placement gets the finished host from a posted task; until then the host is not put under
  // the target here.
  ui.post_task([placement = std::move(placement_), target = target_, host](ui::Ui& u) {
    if (placement) placement(u, target, host);
  }, "dori_ui::skin3d::emote::create_emote_viewer");
  ui.wake();
  return host;
}

EmoteViewerBuild create_emote_viewer(node::NodeId target, EmoteSlot slot, Placement placement) {
  return {target, std::move(slot), std::move(placement)};
}

}  // namespace dori_ui::skin3d::emote
