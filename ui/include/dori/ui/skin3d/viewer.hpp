#pragma once
// The interactive 3-D player: the skin as a figure with its outer-layer
// relief, an optional swinging (and animated) cape and the worn items, in a
// SubScene that a drag turns, the wheel zooms and that turns by itself 3 s
// after the last drag. The handle stays on the node as its typed data.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/core/data/gif_frames.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::skin3d {

// The SubScene, the yaw and zoom cells and the ids of the model root, the
// turntable, the camera and the turntable's rotation.
using ViewerHandle = scene3d::view::ViewerState;
using CapeFrame = dori_core::data::gif_frames::Frame;

struct ViewerOptions {
  // One frame: a still cape; more: an animated one.
  std::optional<std::vector<CapeFrame>> cape_frames;
  // Called once the figure and cape are in place, before the worn items.
  std::function<void(ui::Ui&, const std::shared_ptr<scene3d::view::SubScene>&, scene3d::SceneNodeId)> on_built;
  double yaw = 25;  // degrees; near 150 shows the back
  bool drag = true;
  bool auto_rotate = true;
};

// Camera distances the wheel moves between, and its start.
inline constexpr double kCameraStart = -80;
inline constexpr double kCameraNearest = -35;
inline constexpr double kCameraFarthest = -180;
// A drag turns by this many degrees per pixel; the figure turns by itself
// this many degrees a second, 3 s after the last drag.
inline constexpr double kDegreesPerPixel = 0.5;
inline constexpr double kTurnPerSecond = 18;
inline constexpr std::uint64_t kRestNs = 3'000'000'000;

// A turntable viewer's pointer handlers, the host picking the pointer all
// over its bounds: a press remembers the x, a drag
// turns by `kDegreesPerPixel` a pixel, the wheel moves the camera between
// `kCameraFarthest` and `nearest`; a press or drag sets `interacted` when
// given.
void add_orbit_handlers(ui::Ui& ui, const ViewerHandle& handle, double nearest, std::shared_ptr<bool> interacted);

// The auto-rotation of a viewer, kept on its node as typed data.
struct AutoTurn {
  ViewerHandle handle;
  std::shared_ptr<bool> interacted;  // set by a press or drag
  std::optional<std::uint64_t> last_interaction;  // ns
  std::uint64_t last_frame = 0;                   // ns, 0 before the first
  bool busy = false;

  // One paced frame: still for 3 s after an interaction, else the turn of
  // the time since the last frame (at most 0.05 s of it).
  void step(ui::Ui& ui, std::uint64_t now);
};

// A cape's animation, kept on the viewer's node as typed data.
struct CapeAnimation {
  std::vector<CapeFrame> frames;
  std::vector<std::optional<scene3d::MaterialId>> materials;  // made on first show
  std::shared_ptr<scene3d::view::SubScene> sub_scene;
  scene3d::CapeParts cape;
  std::uint64_t started_at = 0;  // ns, when the current frame began
  std::size_t current = 0;
  bool started = false;
  bool busy = false;

  // One paced frame: the swing, then the next frame once the current one's
  // delay has passed.
  void step(ui::Ui& ui, std::uint64_t now);
};

// The skin's material: white, its texture, specular power 32, opaque.
scene3d::MaterialId add_skin_material(scene3d::Scene3D& scene, const model::SkinPixels& skin);
// The cape of the first frame, its texture 2048 wide for a still cape and
// 512 for an animated one, attached nowhere; none without frames.
std::optional<scene3d::CapeParts> add_cape_of(scene3d::Scene3D& scene, const std::vector<CapeFrame>& frames);

// The player's figure as a skin makes it (decoded, the boxes and the outer
// layer's relief built, the cape of the first frame attached), before a
// viewer holds it; pure data, made on any thread.
struct PlayerModel {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId root = 0;
  std::optional<scene3d::CapeParts> cape;
  std::vector<CapeFrame> cape_frames;
  bool slim = false;
};
// The skin's model wearing the frames' cape; none when the skin cannot be
// read.
std::optional<PlayerModel> build_player_model(std::span<const std::uint8_t> skin, bool slim,
                                              std::optional<std::vector<CapeFrame>> cape_frames);
// Player models this thread built.
std::uint64_t player_models_built_here();

// The viewer's SubScene node, none when the skin cannot be read. It builds
// the model here, decoding the skin: never on the UI thread, which builds
// the model on a worker and hands it to the overload below.
std::optional<node::NodeId> create_viewer_with(ui::Ui& ui, std::span<const std::uint8_t> skin, bool slim,
                                               ViewerOptions options);
// The viewer of a model built before (say on a worker); the options' cape
// frames are not read: the model's cape is shown.
node::NodeId create_viewer_with(ui::Ui& ui, PlayerModel model, ViewerOptions options);

// Keeps the cape built from the first frame swinging and, with two or more
// frames, showing each for its delay; a paced loop on the SubScene's node.
void animate_cape(ui::Ui& ui, std::shared_ptr<scene3d::view::SubScene> sub_scene, const scene3d::CapeParts& cape,
                  std::vector<CapeFrame> frames);
// The cape's swing in degrees at the frame time.
double cape_swing(std::uint64_t now_ns);

}  // namespace dori_ui::skin3d
