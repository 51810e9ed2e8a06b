/*
 * Builds an idle player viewer and moves it frame by frame. The model of a skin is found or built
 * in a short list shared by all threads under a mutex, and each viewer copies that model's scene
 * into a sub-scene of its own. Input handlers and users of control_of leave requests in the shared
 * IdleControl; IdleState::animate takes them at a later frame, computes the pose, applies it and
 * then fits the camera. The paced callback reads control, drag and interval through the state, so
 * these must be set before it is registered.
 */
#include "dori/ui/skin3d/idle_viewer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>

#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/skin3d/posed_figure.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"
#include "dori/ui/skin3d/worn_items.hpp"
#include "dori/ui/ui/ui.hpp"
#include "skin3d/in_use.hpp"

namespace dori_ui::skin3d::idle {

namespace {

using scene3d::SceneNodeId;
using scene3d::view::SubScene;

constexpr std::uint64_t kMs = 1'000'000;
// Belongs to the 22 given to the camera in build_model; change both together.
constexpr double kHalfFieldTan = 0.19438030913771848;  // tan(11 degrees)
constexpr double kNearest = 93;

constexpr const auto& kPivots = kPartPivots;

// The flag holds for the calling thread only. Work on another thread has to be told about the hat
// through the hat argument.
bool& hat_day() {
  thread_local bool on = false;
  return on;
}

// A group that follows a part: its pose transforms, then back by its pivot.
SceneNodeId follower(scene3d::Scene3D& scene, SceneNodeId parent, const PartPose& pose, const scene3d::Vec3& pivot) {
  const SceneNodeId node = scene.add_node(scene3d::Group{});
  // Lists the part's own transforms rather than copies, so posing the part moves the follower
  // without further work.
  scene.node(node).transforms.assign(pose.begin(), pose.end());
  scene.add_transform(node, scene3d::NodeTransform::translation({-pivot[0], -pivot[1], -pivot[2]}));
  scene.attach(parent, node);
  return node;
}

void fit_camera(IdleState& s, ui::Ui& ui, double dt, std::uint64_t now) {
  const node::Node* n = ui.node(s.viewer);
  // A viewer without a laid-out size is left alone; this also keeps the aspect ratio below from
  // dividing by zero.
  if (!n || n->width < 1 || n->height < 1) return;
  if (s.distance == 0) s.distance = kNearest;
  // An aura around the figure keeps its highest point in view (framing).
  const double floor = std::max({*s.handle.zoom, kNearest, *s.handle.framing});
  bool moved = false;
  {
    const SubScene::Borrow state = s.handle.sub_scene->borrow();
    // Measuring the whole model is limited to once in a little over 350 ms; in between, the stored
    // bounds serve.
    if (!s.measured || now - *s.measured >= 350 * kMs + 1) {
      scene3d::RadialExtent e;
      state->scene.radial_extent(s.handle.model_root, scene3d::kIdentity, e);
      if (e.has_value) {
        if (!s.bounds) {
          s.bounds = e;
        } else {
          // The bounds only grow. If they followed each measurement, the camera would move in and
          // out with the swinging limbs.
          s.bounds->radius = std::max(s.bounds->radius, e.radius);
          s.bounds->min_y = std::min(s.bounds->min_y, e.min_y);
          s.bounds->max_y = std::max(s.bounds->max_y, e.max_y);
        }
      }
      s.measured = now;
    }
    double target = floor;
    if (s.bounds) {
      const double r = s.bounds->radius, b = s.bounds->min_y, c = s.bounds->max_y;
      // The larger of the distances that fit the width and the height. The extra r allows for the
      // side of the figure nearer the camera: radius 10 at aspect 0.5 needs about 113. Heights
      // count from the camera's centre at -0.5: a max_y of 20 needs 20.5 / 0.194, about 105.
      target = std::max({target, r / ((n->width / n->height) * kHalfFieldTan) + r,
                         std::max(c + 0.5, -0.5 - b) / kHalfFieldTan});
    }
    if (std::abs(target - s.distance) >= 0.01) {
      // Closes part of the gap per frame: a dt of 0.05 takes a fifth of it. The lower bound of
      // 0.02 keeps the camera moving even when dt is 0.
      s.distance += std::clamp(4 * dt, 0.02, 1.0) * (target - s.distance);
      state->scene.node(s.handle.camera).translate = {0, -0.5, -s.distance};
      moved = true;
    }
  }
  if (moved) SubScene::invalidate(s.handle.sub_scene, ui);
}

void apply_pose(IdleState& s, ui::Ui& ui, const Pose& pose) {
  *s.handle.yaw = pose.yaw;
  // This borrow is a temporary that ends with the statement, so it is released before invalidate
  // and before the borrow below.
  s.handle.sub_scene->borrow()->scene.transforms.at(s.handle.turn) =
      scene3d::NodeTransform::rotation(pose.yaw, {0, 0, 0}, {0, 1, 0});
  SubScene::invalidate(s.handle.sub_scene, ui);
  {
    const SubScene::Borrow state = s.handle.sub_scene->borrow();
    for (std::size_t l = 0; l < 4; ++l) apply_limb_bend(state->scene, s.limbs[l], pose.bends[l][0], pose.bends[l][1]);
    for (std::size_t i = 0; i < 6; ++i) {
      const PartPlace& p = pose.parts[i];
      // The angles go in as z, y, x, not in the x, y, z order in which blend_clip fills them.
      apply_part_pose(state->scene, s.poses[i], p.position, p.z, p.y, p.x);
    }
    scene3d::Vec3& at = state->scene.node(s.handle.turntable).translate;
    at[0] = pose.offset[0];
    at[1] = pose.offset[1];
  }
  SubScene::invalidate(s.handle.sub_scene, ui);
}

// The hand over the figure: open, closed while it is held.
void set_hand(ui::Ui& ui, node::NodeId host, css::Cursor hand) {
  node::Node* n = ui.node(host);
  // Leaves early when the cursor is already right, which spares a restyle.
  if (!n || n->style.get().cursor == hand) return;
  n->style.edit().cursor = hand;
  ui.restyle(host);
}

}  // namespace

std::shared_ptr<IdleControl> control_of(const ui::Ui& ui, node::NodeId viewer) { return ui.data_of<IdleControl>(viewer); }

bool party_hat_day() { return hat_day(); }
void set_party_hat_day(bool on) { hat_day() = on; }

void IdleState::animate(ui::Ui& ui, std::uint64_t now) {
  const InUse guard(busy);
  if (!guard) return;
  IdleControl& c = *control;
  // Pending requests are looked at here but not yet taken. Any of them makes the frame fast, so
  // the skip below cannot hold one back.
  bool fast = c.clip || c.wave || c.interaction || c.stop || wave_start || clip;
  if (!fast && last_interaction) fast = now - *last_interaction <= 5'999'999'999u;
  *interval = fast ? 16 : 33;
  // The limit is 30 ms, not 33, so a slow tick that comes slightly early is still drawn.
  if (!fast && last_update && now - *last_update < 30 * kMs) return;
  last_update = now;
  // Takes all requests at once and leaves an empty control; what is set after this waits for the
  // next frame.
  const IdleControl taken = std::exchange(c, IdleControl{});
  if (taken.interaction) last_interaction = now;
  // Stop acts on the clip already playing and has to come before the new clip is taken, so a press
  // and a new clip in the same frame end the old one and let the new one play.
  if (taken.stop && clip && !clip->stopped) clip->stopped = now;
  if (taken.clip) clip = Clip{taken.clip, now, std::nullopt};
  if (!clock_start) clock_start = now;
  // A step is at most 0.05 s, and a gap of 200 ms or more counts as none: 16 ms gives 0.016, 100
  // ms gives 0.05, 300 ms gives 0. Easing therefore does not leap after a pause.
  const double dt = last_frame && now - *last_frame <= 199'999'999u
                        ? std::min(static_cast<double>(now - *last_frame) / 1e9, 0.05)
                        : 0;
  last_frame = now;

  // A requested wave starts over even if one is running; the tour wave waits until the last one
  // has ended and then repeats.
  if (taken.wave || (tour_wave && !wave_start)) wave_start = now;
  double wave = 0, age = -1;
  if (wave_start) {
    age = static_cast<double>(now - *wave_start) / 1e9;
    if (age >= 2.1) {
      wave_start.reset();
      age = -1;
    } else {
      wave = wave_weight(age);
    }
  }
  // The dragged angle is kept for 4 s after the last interaction, then eases back to zero.
  if (!last_interaction || now - *last_interaction > 4'000'000'000u) *drag = drag_return(*drag, dt);
  const double t = static_cast<double>(now - *clock_start) / 1e9 * speed + clock_offset;
  Pose pose = idle_pose(t, wave, age, *drag);
  // At its end blend_clip returns false before touching the pose, so this frame already shows the
  // plain idle pose.
  if (clip && !blend_clip(pose, *clip, now, last_interaction, *drag)) clip.reset();
  apply_pose(*this, ui, pose);
  // Runs after apply_pose, so that the measured extent is that of the pose just set.
  fit_camera(*this, ui, dt, now);
}

namespace {

// The model of a skin, built here.
std::optional<IdleModel> build_model(std::span<const std::uint8_t> skin, bool slim, bool hat) {
  const std::optional<model::SkinPixels> sheet = model::normalize_skin(skin);
  if (!sheet) return std::nullopt;
  IdleModel m;
  scene3d::Scene3D& scene = m.scene;
  const scene3d::MaterialId material = add_skin_material(scene, *sheet);
  const SceneNodeId root = scene.add_node(scene3d::Group{});
  const PosedFigure figure = add_posed_figure(scene, root, material, *sheet, slim);
  if (hat) {
    const model::PartBox head = model::standard_parts(slim)[model::kHead];
    // y grows downwards, so taking off half the height gives the top of the head, relative to the
    // head's pivot. The hat sits 0.02 above it.
    const double top = head.y - kPartPivots[model::kHead][1] - head.h / 2;
    scene.attach(figure.nodes[model::kHead], scene3d::add_party_hat(scene, top - 0.02));
  }
  m.poses = figure.poses;
  m.limbs = figure.limbs;
  m.root = root;
  m.torso = follower(scene, root, m.poses[model::kBody], kPivots[model::kBody]);
  // The body gets a second follower here: worn items use the anchors, while the cape and the hook
  // use the torso node.
  for (std::size_t i = 0; i < 6; ++i) m.anchors[i] = follower(scene, root, m.poses[i], kPivots[i]);
  const SceneNodeId model_node = scene.add_node(scene3d::Group{});
  scene.attach(model_node, root);
  scene.add_transform(model_node, scene3d::NodeTransform::rotation(-4, {0, 0, 0}, {1, 0, 0}));
  m.yaw = scene.add_transform(model_node, scene3d::NodeTransform::rotation(18, {0, 0, 0}, {0, 1, 0}));
  m.model_node = model_node;
  const SceneNodeId camera = scene.add_node(scene3d::Camera{22, 0.1, 1000});
  // Has to match the distance fit_camera starts from, since it takes kNearest as the current
  // distance without moving the camera.
  scene.node(camera).translate = {0, -0.5, -kNearest};
  m.camera = camera;
  const SceneNodeId top = scene.add_node(scene3d::Group{});
  scene.attach(top, model_node);
  scene.attach(top, camera);
  const double ambient = 116.0 / 255, key = 242.0 / 255, fill = 112.0 / 255;
  const double far = std::numeric_limits<double>::max();
  scene.attach(top, scene.add_node(scene3d::AmbientLight{ambient, ambient, ambient}));
  for (const auto& [grey, at] : {std::pair{key, scene3d::Vec3{-70, -90, -110}}, std::pair{fill, scene3d::Vec3{110, -10, -60}}}) {
    const SceneNodeId light = scene.add_node(scene3d::PointLight{grey, grey, grey, far, 1, 0, 0});
    scene.node(light).translate = at;
    scene.attach(top, light);
  }
  m.top = top;
  // The meshes' tangent frames too: the first picture of each viewer finds them.
  for (scene3d::MeshId id = 0; id < scene.meshes.size(); ++id) {
    // Ids on the free list hold no live mesh and are passed over.
    if (std::ranges::find(scene.free_meshes, id) == scene.free_meshes.end()) (void)scene3d::mesh::corner_frames(scene, id);
  }
  return m;
}

// The models made last, newest first: a viewer made again (Home shown
// again, the look rebuilt, a lobby) and one prepared on a worker find theirs.
// A skin that cannot be read is kept without a model, so that it is
// decoded once.
struct Kept {
  // The whole skin is kept and compared byte by byte, so a match is exact.
  std::vector<std::uint8_t> skin;
  bool slim = false, hat = false;
  std::shared_ptr<const IdleModel> model;
};
constexpr std::size_t kKeptModels = 6;  // the player and a lobby of five

struct Models {
  std::mutex mutex;
  std::vector<Kept> kept;
};
Models& models() {
  static Models m;
  return m;
}

std::uint64_t& built_here() {
  thread_local std::uint64_t count = 0;
  return count;
}

}  // namespace

// Two kinds of nothing: an empty optional means the skin is not in the list, a null pointer inside
// means it is known to be unreadable.
std::optional<std::shared_ptr<const IdleModel>> kept_idle_model(std::span<const std::uint8_t> skin, bool slim,
                                                                bool hat) {
  Models& m = models();
  const std::lock_guard lock(m.mutex);
  const auto it = std::find_if(m.kept.begin(), m.kept.end(), [&](const Kept& k) {
    return k.slim == slim && k.hat == hat && std::ranges::equal(k.skin, skin);
  });
  if (it == m.kept.end()) return std::nullopt;
  // Moves the hit to the front and shifts the ones before it back: A, B, C with a hit on C becomes
  // C, A, B. The last entry is thus the one unused for longest.
  std::rotate(m.kept.begin(), it, it + 1);
  return m.kept.front().model;
}

std::shared_ptr<const IdleModel> idle_model(std::span<const std::uint8_t> skin, bool slim, bool hat) {
  if (std::optional<std::shared_ptr<const IdleModel>> found = kept_idle_model(skin, slim, hat)) return *found;
  // Built without holding the mutex, so other threads can look up their models during the slow
  // part.
  std::optional<IdleModel> built = build_model(skin, slim, hat);
  std::shared_ptr<const IdleModel> model;
  if (built) {
    ++built_here();
    model = std::make_shared<const IdleModel>(std::move(*built));
  }
  Models& m = models();
  const std::lock_guard lock(m.mutex);
  m.kept.insert(m.kept.begin(), Kept{{skin.begin(), skin.end()}, slim, hat, model});
  // Dropping an entry does not harm its users: they share ownership of the model.
  if (m.kept.size() > kKeptModels) m.kept.pop_back();
  return model;
}

bool prepare_idle_model(std::span<const std::uint8_t> skin, bool slim, bool hat) {
  return idle_model(skin, slim, hat) != nullptr;
}

std::uint64_t idle_models_built_here() { return built_here(); }

void forget_idle_models() {
  Models& m = models();
  const std::lock_guard lock(m.mutex);
  m.kept.clear();
}

std::optional<node::NodeId> create_idle_viewer(ui::Ui& ui, std::span<const std::uint8_t> skin, bool slim,
                                               std::optional<std::vector<CapeFrame>> cape_frames, BuiltHook hook) {
  const std::shared_ptr<const IdleModel> model = idle_model(skin, slim, party_hat_day());
  if (!model) return std::nullopt;
  return create_idle_viewer(ui, *model, slim, std::move(cape_frames), std::move(hook));
}

node::NodeId create_idle_viewer(ui::Ui& ui, const IdleModel& model, bool slim,
                                std::optional<std::vector<CapeFrame>> cape_frames, BuiltHook hook) {
  auto state = std::make_shared<IdleState>();
  state->poses = model.poses;
  state->limbs = model.limbs;
  // The viewer works on a copy, so its poses, cape and worn items never reach the kept model. The
  // node and transform ids taken from the model hold in the copy too.
  scene3d::Scene3D scene = model.scene;
  const SceneNodeId root = model.root, torso = model.torso, model_node = model.model_node, camera = model.camera,
                    top = model.top;
  const scene3d::TransformId yaw = model.yaw;
  const wear3d::LimbAnchors anchors = model.anchors;
  std::vector<CapeFrame> frames = cape_frames.value_or(std::vector<CapeFrame>{});
  const std::optional<scene3d::CapeParts> cape = add_cape_of(scene, frames);
  if (cape) scene.attach(torso, cape->group);

  const std::shared_ptr<SubScene> sub = SubScene::create(ui, std::move(scene), top, camera);
  // The 18 repeats the yaw set in build_model, so the handle starts with the angle the scene has.
  state->handle = SubScene::set_camera(sub, root, model_node, camera, yaw, 18);
  const node::NodeId host = sub->host;
  state->viewer = host;
  ui.set_data(host, std::make_shared<ViewerHandle>(state->handle));
  ui.set_data(host, state);
  if (cape) animate_cape(ui, sub, *cape, std::move(frames));
  // The hook is emptied before the call, so it runs once and what it holds is released right
  // after.
  if (hook) std::exchange(hook, nullptr)(ui, sub, torso);
  wear3d::attach(ui, sub, root, anchors, slim);

  state->control = std::make_shared<IdleControl>();
  ui.set_data(host, state->control);
  state->drag = std::make_shared<double>(0);
  const std::shared_ptr<double> last_x = state->handle.last_x;
  const std::shared_ptr<IdleControl> control = state->control;
  const std::shared_ptr<double> drag = state->drag;
  ui.set_event_handler(host, event::EventType::Pressed, [last_x, control, host](ui::Ui& u, event::InputEvent& ev) {
    set_hand(u, host, css::Cursor::ClosedHand);
    *last_x = ev.scene_x;
    control->interaction = true;
    ev.consumed = true;
  });
  // Each unit of movement turns the figure by 0.6 degrees: 50 units give 30. last_x moves along,
  // so every event adds only its own part.
  ui.set_event_handler(host, event::EventType::Dragged, [last_x, control, drag](ui::Ui&, event::InputEvent& ev) {
    *drag += (ev.scene_x - *last_x) * 0.6;
    *last_x = ev.scene_x;
    control->interaction = true;
    ev.consumed = true;
  });
  ui.set_event_handler(host, event::EventType::Released, [host](ui::Ui& u, event::InputEvent& ev) {
    set_hand(u, host, css::Cursor::OpenHand);
    ev.consumed = true;
  });
  set_hand(ui, host, css::Cursor::OpenHand);
  // Added beside the Pressed handler set above, not in its place. Only a press asks for a stop;
  // dragging reports an interaction.
  ui.add_event_handler(host, event::EventType::Pressed, [control](ui::Ui&, event::InputEvent&) { control->stop = true; });

  // Each viewer draws its own clock offset and speed, so several figures shown together do not
  // move in step.
  state->clock_offset = 60 * ui_random();
  state->speed = 0.88 + 0.24 * ui_random();
  // Only the variable's presence counts, not its value.
  state->tour_wave = std::getenv("DORI_TOUR_WAVE") != nullptr;
  // Shares the sub-scene's interval, so what animate writes there changes the pace of the callback
  // below.
  state->interval = sub->borrow()->interval;
  scene3d::view::while_shown_paced(ui, host, state->interval,
                                   [state](ui::Ui& u, std::uint64_t now) { state->animate(u, now); },
                                   "dori_ui::skin3d::idle::animate");
  return host;
}

}  // namespace dori_ui::skin3d::idle
