#pragma once
// An aura around a player viewer's 3-D figure: one transparent canvas under
// the viewer's picture and one over it, each as large as what the aura
// paints around the viewer, painted from a paced loop (at most
// every 25 ms, only while the viewer is shown and on screen) with the
// commands behind the figure and those in front of it. The loop steps the
// aura and sorts its commands; in the window's loop the render worker paints
// them, and the canvases take their place as the pictures come. The aura's
// camera follows the viewer's camera and turn, so the particles circle the
// figure and turn with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/aura_fx/layer.hpp"
#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/aura/aura.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/canvas_handle.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::aura_fx {

// The look of the frame about to be drawn; called once a drawn frame.
using LookFunction = std::function<Settings()>;

struct AttachSpec {
  std::optional<std::string> aura_name;  // the aura's id
  LookFunction look;
  // The data folder whose atlas sprites and quads are cut from.
  std::optional<dori_core::Env> data_root;
  // The launcher's performance mode, read off the interface's thread by
  // the caller: on, no aura is attached.
  bool performance_mode = false;
};

struct AttachState : std::enable_shared_from_this<AttachState> {
  std::optional<std::uint64_t> last_frame;  // ns, the last frame past the pacing
  std::string aura_name;
  LookFunction look;
  ui::CanvasHandle lower_canvas{dori_canvas::context::Context(0, 0), {}};
  ui::CanvasHandle upper_canvas{dori_canvas::context::Context(0, 0), {}};
  scene3d::view::ViewerState view;
  WarmAtlas data_root;
  effects::aura::AuraRef aura;  // made on the first drawn frame
  node::NodeId viewer;
  // Where the last drawn frame painted and where the canvases stand, in
  // the viewer's units.
  std::optional<dori_canvas::gfx::Rect> painted;
  dori_canvas::gfx::Rect place;
  bool in_use = false;
  // A drawn frame's pictures are being drawn away from this thread; the
  // canvases' contexts went with them.
  bool in_flight = false;
};

// At most one drawn frame per this many nanoseconds.
inline constexpr std::uint64_t kAttachFrameNs = 25000000;
// The canvases' edges lie on steps of this many units round the viewer, so
// that they move only now and then as the particles move.
inline constexpr double kPlaceStep = 32;

// Puts the aura around the viewer; none (the viewer unchanged) without a
// name, in performance mode or on a node that is no player viewer.
std::shared_ptr<AttachState> attach(ui::Ui& ui, node::NodeId viewer, AttachSpec spec);
// One pulse of the attach's loop at `now` ns (what the loop calls); none
// while the last drawn frame's pictures are still being drawn. The state is
// one attach made.
void attach_frame(ui::Ui& ui, AttachState& state, std::uint64_t now);
// The step of a drawn frame at `now`: 0 on the aura's first, else the time
// since its last, within 0 to 0.1 s; the aura's frame time becomes `now`.
float attach_step(effects::aura::Aura& aura, std::uint64_t now);
// Where the aura's canvases stand, in the viewer's units: the viewer's box
// grown over all the frame paints (`painted`), its edges out to whole
// steps, but no further than one viewer's width and height past each side.
// Nothing the aura paints in that reach is cut at the viewer's edges.
dori_canvas::gfx::Rect canvas_place(const std::optional<dori_canvas::gfx::Rect>& painted, double width,
                                    double height);
// An empty draw list with the viewer's camera: its size, its camera node's
// view (30 degrees for a node that is no camera), distance and height, and
// the figure's turn.
effects::DrawList viewer_camera(const ui::Ui& ui, const AttachState& state);

}  // namespace dori_ui::aura_fx
