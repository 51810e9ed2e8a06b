#pragma once
// The emote viewer: the player's own figure performing an emote on a
// turntable that a drag turns and the wheel zooms. Each paced frame samples
// the emote in the page's slot from the time since it started, poses the
// six parts and bends the four limbs; the emote's events throw glyphs (notes,
// hearts, snowflakes) that rise from the posed figure and fade.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dori/canvas/color.hpp"
#include "dori/core/data/emotes/animation.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/posed_figure.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::skin3d::emote {

using dori_core::data::emotes::Emote;
using dori_core::data::emotes::FxEvent;
using dori_core::data::emotes::Pose;
using emote_figure::EmoteSlot;

// A non-looping emote rests this long after each play.
inline constexpr double kRestSeconds = 0.6;
// The most glyphs alive in one viewer; the oldest go first.
inline constexpr std::size_t kMaxParticles = 60;
inline constexpr double kStartYaw = 20;
inline constexpr double kCameraStart = -86;
inline constexpr double kCameraNearest = -40;
inline constexpr double kCameraFarthest = -180;

// Seconds of one cycle: the play, and the rest of a non-looping emote.
double cycle_seconds(const Emote& emote);

// One glyph drawn into a picture: straight-alpha ARGB words, the baseline
// `ascent` pixels from the top.
struct GlyphPicture {
  std::uint32_t width = 0, height = 0;
  double ascent = 0;
  std::vector<std::uint32_t> pixels;
};
// The text in bold "System" at 64 pixels, filled in the colour at the
// left of its baseline; at least 1 pixel wide.
GlyphPicture draw_glyph(const std::string& text, const dori_canvas::color::Color& color);

// A glyph's quad rising and fading in the scene; it owns its node, mesh
// and material.
struct EmoteParticle {
  std::uint64_t birth = 0;  // ns
  double life = 0;          // seconds
  double x = 0, y = 0;      // at birth, scene units
  double drift_x = 0, drift_y = 0;  // units a second; negative y rises
  scene3d::SceneNodeId node = 0;
  scene3d::MaterialId material = 0;
};

// A point of the figure turned with the turntable by the yaw (degrees):
// the new x and z, the quad 2 units in front of it.
std::pair<double, double> turn_with_figure(double x, double z, double yaw);

// The glyphs of one event on the posed figure turned by the yaw (degrees),
// as quads under the group; then the oldest beyond `kMaxParticles` go.
void spawn_particles(const FxEvent& event, const Pose& pose, double yaw, scene3d::Scene3D& scene,
                     scene3d::SceneNodeId group, std::uint64_t now, std::vector<EmoteParticle>& particles);
// Moves and fades every glyph to its age at `now`; those past their life
// leave the scene with their mesh and material.
void advance_particles(scene3d::Scene3D& scene, std::vector<EmoteParticle>& particles, std::uint64_t now);

// What one viewer's frame callback keeps, on the viewer's node.
struct EmoteViewerState {
  std::shared_ptr<const Emote> shown;
  bool restart = true;
  std::uint64_t start = 0;        // ns, when the shown emote started
  double last_event_time = -1;    // seconds since start handled, -1 after a restart
  std::vector<EmoteParticle> particles;  // oldest first
  PosedFigure figure;
  EmoteSlot slot;
  scene3d::view::ViewerState handle;
  scene3d::SceneNodeId particle_group = 0;
  std::uint64_t frames = 0;  // processed so far
  bool busy = false;

  // One paced frame at `now` (ns).
  void frame(ui::Ui& ui, std::uint64_t now);
};

// The player's figure of a skin as the viewer poses it, before a viewer
// holds it: the six parts, each on its pivot, under the root; pure data,
// made on any thread.
struct EmoteModel {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId root = 0;
  PosedFigure figure;
};
// None when the skin cannot be read.
std::optional<EmoteModel> build_emote_model(std::span<const std::uint8_t> skin, bool slim);
// Emote models this thread built.
std::uint64_t emote_models_built_here();

// Puts the viewer's node into the target; queued as a posted task.
using Placement = std::function<void(ui::Ui&, node::NodeId target, node::NodeId viewer)>;

// The viewer's build step, run on the UI thread once the player's skin is
// known: no target, no skin or one that does not read builds nothing.
class EmoteViewerBuild {
 public:
  EmoteViewerBuild(node::NodeId target, EmoteSlot slot, Placement placement)
      : target_(target), slot_(std::move(slot)), placement_(std::move(placement)) {}
  // The viewer's node, none when nothing was built. It builds the model
  // here, decoding the skin: never on the UI thread, which builds the model
  // on a worker and hands it to the overload below.
  std::optional<node::NodeId> operator()(ui::Ui& ui, std::optional<std::span<const std::uint8_t>> skin,
                                         bool slim);
  // The viewer of a model built before; none when the target is gone.
  std::optional<node::NodeId> operator()(ui::Ui& ui, EmoteModel model);

 private:
  node::NodeId target_;
  EmoteSlot slot_;
  Placement placement_;
};

// The viewer for the target, playing whatever the slot holds.
EmoteViewerBuild create_emote_viewer(node::NodeId target, EmoteSlot slot, Placement placement);

}  // namespace dori_ui::skin3d::emote
