#pragma once
// The idle figure: the player's skin standing in 3-D, breathing, looking
// around, waving and playing emote clips on request, turned by a drag and
// easing back; paced at about 60 frames a second while something happens
// and 30 otherwise, never while off screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/core/data/emotes/animation.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/skin3d/bend.hpp"
#include "dori/ui/skin3d/idle_pose.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/skin3d/worn_items.hpp"
#include "dori/ui/ui_random.hpp"

namespace dori_ui::skin3d::idle {

// What other screens ask of an idle viewer; the frame step takes and
// clears it once a frame.
struct IdleControl {
  std::shared_ptr<const dori_core::data::emotes::Emote> clip;
  bool wave = false;
  bool interaction = false;
  bool stop = false;
};
std::shared_ptr<IdleControl> control_of(const ui::Ui& ui, node::NodeId viewer);

// Whether heads wear a party hat today (start-up sets it; this thread's).
bool party_hat_day();
void set_party_hat_day(bool on);

// The frame state of a viewer, kept on its node as typed data.
struct IdleState {
  std::optional<std::uint64_t> wave_start, last_interaction, clock_start, last_frame;
  std::optional<scene3d::RadialExtent> bounds;
  std::optional<std::uint64_t> measured;
  double distance = 0;
  std::optional<Clip> clip;
  std::array<PartPose, 6> poses{};
  std::array<LimbRecord, 4> limbs{};
  std::shared_ptr<IdleControl> control;
  std::shared_ptr<double> interval;
  std::shared_ptr<double> drag;
  ViewerHandle handle;  // root group, model node, camera, yaw transform
  std::optional<std::uint64_t> last_update;
  double speed = 1;
  double clock_offset = 0;
  node::NodeId viewer;
  bool tour_wave = false;
  bool busy = false;

  // One paced frame at now (ns).
  void animate(ui::Ui& ui, std::uint64_t now);
};

// The figure's scene as a skin makes it (decoded, meshes and limb slices
// built), before a viewer holds a copy; pure data, made on any thread.
struct IdleModel {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId root = 0, torso = 0, model_node = 0, camera = 0, top = 0;
  scene3d::TransformId yaw = 0;
  wear3d::LimbAnchors anchors{};
  std::array<PartPose, 6> poses{};
  std::array<LimbRecord, 4> limbs{};
};

// The model of the skin: from the recent ones kept when made before (on
// any thread), else built here and kept. None when the skin cannot be
// read (which is kept too).
std::shared_ptr<const IdleModel> idle_model(std::span<const std::uint8_t> skin, bool slim, bool hat);
// What is kept of the skin, never building: none when nothing is, a null
// model when the skin was found unreadable.
std::optional<std::shared_ptr<const IdleModel>> kept_idle_model(std::span<const std::uint8_t> skin, bool slim,
                                                                bool hat);
// Builds and keeps the skin's model ahead of its viewer; for worker threads,
// so that the viewer made later on the UI thread only copies it. False when
// the skin cannot be read.
bool prepare_idle_model(std::span<const std::uint8_t> skin, bool slim, bool hat);
// Models this thread built (not found kept).
std::uint64_t idle_models_built_here();
// Drops the kept models (the next viewer of each skin builds again).
void forget_idle_models();

using BuiltHook = std::function<void(ui::Ui&, const std::shared_ptr<scene3d::view::SubScene>&, scene3d::SceneNodeId)>;

// The viewer's node, none when the skin cannot be read (the hook is then
// never called); the hook gets the torso follower. The model comes from
// `idle_model` (with today's party hat), which may decode the skin: on the
// UI thread only for a model prepared before (`prepare_idle_model`).
std::optional<node::NodeId> create_idle_viewer(ui::Ui& ui, std::span<const std::uint8_t> skin, bool slim,
                                               std::optional<std::vector<CapeFrame>> cape_frames, BuiltHook hook);
// The viewer of a model made before (say on a worker); it copies it.
node::NodeId create_idle_viewer(ui::Ui& ui, const IdleModel& model, bool slim,
                                std::optional<std::vector<CapeFrame>> cape_frames, BuiltHook hook);

}  // namespace dori_ui::skin3d::idle
