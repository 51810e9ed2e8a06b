/*
 * Paints an aura around a 3-D viewer on two canvases, one below the viewer's own content and one
 * above it. `attach` builds the state and starts a paced loop. Each pulse that `attach_frame`
 * takes up ticks the aura, draws it into a command list through the viewer's camera, and sends the
 * passes off to be drawn away from this thread. `frame_drawn` then moves the canvases and shows
 * the pictures. At most one frame is on its way at a time, which `in_flight` keeps track of.
 */
#include "dori/ui/aura_fx/attach.hpp"

#include <algorithm>

#include <cmath>
#include <utility>

#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::aura_fx {

namespace {

constexpr std::size_t kMostCommands = 700;
constexpr double kDegree = 0.017453292519943295;
constexpr double kHalfView = 0.2617993877991494;  // 15 degrees, for a node that is no camera
constexpr float kLongestStep = 0.1f;

// Puts both canvases at the place, in the viewer's units.
void move_canvases(ui::Ui& ui, AttachState& state, const dori_canvas::gfx::Rect& place) {
  state.place = place;
  for (const node::NodeId canvas : {state.lower_canvas.node, state.upper_canvas.node}) {
    ui.relocate(canvas, place.left, place.top);
    ui.set_size(canvas, place.width(), place.height());
  }
}

// Puts both canvases where the aura paints around the viewer.
void place_canvases(ui::Ui& ui, AttachState& state) {
  // Uses the box of the last shown frame with the viewer's size of now, so a resize takes effect
  // without waiting for a new frame.
  const auto [w, h] = scene3d::view::host_size(ui, state.viewer);
  move_canvases(ui, state, canvas_place(state.painted, w, h));
}

// A drawn frame on its way: where it paints, the place its canvases take
// and its passes.
struct AwayFrame {
  std::optional<dori_canvas::gfx::Rect> painted;
  dori_canvas::gfx::Rect place;
  Passes passes;
};

// The frame's pictures are drawn: the canvases take its place and show them.
void frame_drawn(ui::Ui& ui, const std::weak_ptr<AttachState>& weak, AwayFrame& frame) {
  const std::shared_ptr<AttachState> state = weak.lock();
  if (!state) return;
  // Must be cleared whenever a frame comes back: `attach_frame` starts no other while it is set.
  state->in_flight = false;
  if (!ui.live(state->viewer)) return;
  state->painted = frame.painted;
  // The place changes together with the pictures; moved any earlier, the old pictures would show
  // at the new frame's place.
  move_canvases(ui, *state, frame.place);
  show_passes(ui, state->lower_canvas, state->upper_canvas, frame.passes);
}

// The viewer's camera: its half view in radians, distance and height.
struct ViewerCamera {
  double half = kHalfView;
  double distance = 0;
  double y = 0;
};

// Keeps the defaults when there is no sub scene or the camera's index lies outside its nodes; a
// node that is no camera still gives distance and height.
ViewerCamera camera_of(const scene3d::view::ViewerState& view) {
  ViewerCamera cam;
  if (!view.sub_scene) return cam;
  const scene3d::view::SubScene::Borrow state = view.sub_scene->borrow();
  if (view.camera >= state->scene.nodes.size()) return cam;
  const scene3d::SceneNode& node = state->scene.nodes[view.camera];
  // The field of view is in degrees: 30 gives a half view of about 0.262 radians.
  if (const auto* camera = std::get_if<scene3d::Camera>(&node.kind)) cam.half = camera->field_of_view * 0.5 * kDegree;
  // The camera stands on the negative z side: a z of -60 is a distance of 60.
  cam.distance = -node.translate[2];
  cam.y = node.translate[1];
  return cam;
}

}  // namespace

// Seconds since the aura's last frame, from 0 to 0.1. A `last_frame_ns` of 0 means no frame yet
// and gives 0; 16 ms give 0.016, and a pause of two seconds gives 0.1, so that the aura doesn't
// leap after it was hidden. `card_frame` in the aura card uses it too.
float attach_step(effects::aura::Aura& aura, std::uint64_t now) {
  float dt = 0;
  if (aura.last_frame_ns != 0) {
    dt = static_cast<float>(now - aura.last_frame_ns) / 1e9f;
    if (!(dt > 0)) dt = 0;
    if (dt >= kLongestStep) dt = kLongestStep;
  }
  aura.last_frame_ns = now;
  return dt;
}

std::shared_ptr<AttachState> attach(ui::Ui& ui, node::NodeId viewer, AttachSpec spec) {
  // Null means that nothing was attached: no aura asked for, performance mode, or, just below, a
  // node that has no viewer handle.
  if (!spec.aura_name || spec.performance_mode) return nullptr;
  const auto view = scene3d::view::viewer_handle_of(ui, viewer);
  if (!view) return nullptr;
  auto state = std::make_shared<AttachState>();
  state->aura_name = std::move(*spec.aura_name);
  state->look = std::move(spec.look);
  state->view = *view;
  state->data_root.env = std::move(spec.data_root);
  state->viewer = viewer;
  state->lower_canvas = ui.canvas(0, 0);
  state->upper_canvas = ui.canvas(0, 0);
  for (const node::NodeId canvas : {state->lower_canvas.node, state->upper_canvas.node}) {
    ui.node(canvas)->mouse_transparent = true;
    ui.set_managed(canvas, false);
  }
  // Child 0 paints before the viewer's other children and the last child after them, which puts
  // the aura both behind and in front of the figure.
  ui.insert_child(viewer, 0, state->lower_canvas.node);
  ui.insert_child(viewer, ui::Ui::kEnd, state->upper_canvas.node);
  for (const std::uint8_t kind : {event::kWidthChanged, event::kHeightChanged}) {
    // Holds the state weakly, so that the viewer's handlers don't keep it alive.
    ui.on(viewer, kind, [weak = std::weak_ptr<AttachState>(state)](ui::Ui& u, node::NodeId) {
      if (const std::shared_ptr<AttachState> held = weak.lock()) place_canvases(u, *held);
    });
  }
  place_canvases(ui, *state);
  state->data_root.start();
  // The loop's closure owns the state, so the aura lives on even when the caller drops the
  // returned pointer.
  scene3d::view::while_shown_paced(
      ui, viewer, nullptr, [state](ui::Ui& u, std::uint64_t now) { attach_frame(u, *state, now); },
      "dori_ui::aura_fx::attach");
  return state;
}

void attach_frame(ui::Ui& ui, AttachState& state, std::uint64_t now) {
  if (!ui.live(state.viewer) || !render_gate::node_on_screen(ui, state.viewer) || state.in_use) return;
  // The frame before is still being drawn: this pulse passes by.
  if (state.in_flight) return;
  if (state.last_frame && now - *state.last_frame < kAttachFrameNs) return;
  state.last_frame = now;
  const InUse in_use(state.in_use);

  // Looked up again for each frame, so a changed `aura_name` takes effect at the next one.
  const std::optional<std::uint32_t> kind = effects::effect_index(state.aura_name);
  if (!kind) {
    state.aura.reset();
    // Without the old box the canvases go back to the viewer's own size; the empty passes then
    // wipe the last picture.
    state.painted.reset();
    place_canvases(ui, state);
    paint_passes(ui, state.data_root, state.lower_canvas, state.upper_canvas, {});
    return;
  }
  // An aura of the same kind is kept, since `tick` carries it on from frame to frame.
  if (!state.aura || state.aura->kind != *kind) state.aura = effects::aura::Aura::create(static_cast<effects::aura::AuraKind>(*kind));
  const Settings look = state.look ? state.look() : Settings{};
  state.aura->tick(look, attach_step(*state.aura, now));

  effects::DrawList list = viewer_camera(ui, state);
  const auto [w, h] = scene3d::view::host_size(ui, state.viewer);
  state.aura->draw(look, list);
  effects::cap_and_sort(list.cmds, kMostCommands);
  // The framing grows here and doesn't shrink: a reach of 40 raises a framing of 38 to 42 and
  // leaves one of 45 alone. A viewer of no real height yet is passed over.
  if (h > 1.0 && state.view.framing && list.top_reach + 2.0 > *state.view.framing) {
    *state.view.framing = list.top_reach + 2.0;
  }
  // The commands are painted away from this thread; the canvases move to
  // their place as the pictures of it come.
  auto frame = std::make_shared<AwayFrame>();
  // Taken after the cap and sort, so that it fits the list that gets painted, and before the
  // commands are moved into the passes.
  frame->painted = painted_box(list.cmds);
  frame->place = canvas_place(frame->painted, w, h);
  frame->passes = passes_for(ui, state.data_root, state.lower_canvas, state.upper_canvas, std::move(list.cmds),
                             {frame->place.left, frame->place.top});
  frame->passes.width = frame->place.width();
  frame->passes.height = frame->place.height();
  // Set before the drawing is handed over, since its completion clears it.
  state.in_flight = true;
  // The drawing touches the shared frame alone; the state is reached again, weakly, in the
  // completion step.
  draw_away(
      ui, [frame] { frame->passes.draw(); },
      [frame, weak = state.weak_from_this()](ui::Ui& u) { frame_drawn(u, weak, *frame); });
}

// The place covers at least the viewer. Whole steps keep the canvases from changing size with
// every small move of a particle. For a viewer 100 wide, painting that starts at x -250 moves the
// left edge to -100, the most allowed.
dori_canvas::gfx::Rect canvas_place(const std::optional<dori_canvas::gfx::Rect>& painted, double width,
                                    double height) {
  using dori_canvas::gfx::Rect;
  const Rect own{0, 0, std::max(width, 0.0), std::max(height, 0.0)};
  if (!painted || painted->empty()) return own;
  // How far the painting passes one side, out to whole steps; a stray
  // particle far out makes no canvas larger than three viewers a side.
  const auto past = [](double beyond, double most) {
    return std::min(std::ceil(std::max(beyond, 0.0) / kPlaceStep) * kPlaceStep, most);
  };
  return Rect{own.left - past(own.left - painted->left, own.width()),
              own.top - past(own.top - painted->top, own.height()),
              own.right + past(painted->right - own.right, own.width()),
              own.bottom + past(painted->bottom - own.bottom, own.height())};
}

effects::DrawList viewer_camera(const ui::Ui& ui, const AttachState& state) {
  const auto [w, h] = scene3d::view::host_size(ui, state.viewer);
  const ViewerCamera cam = camera_of(state.view);
  const double yaw = (state.view.yaw ? *state.view.yaw : 0.0) * kDegree;
  effects::DrawList list;
  list.cos_yaw = std::cos(yaw);
  list.sin_yaw = std::sin(yaw);
  list.centre_x = w * 0.5;
  list.centre_y = 0.5 * h;
  // Scales so that half the height spans the half view: a height of 400 at 15 degrees gives about
  // 746.
  list.focal = 0.5 * h / std::tan(cam.half);
  list.distance = cam.distance;
  list.eye_y = 16 - cam.y;
  // Starts at zero; `attach_frame` reads it after the aura has drawn.
  list.top_reach = 0;
  return list;
}

}  // namespace dori_ui::aura_fx
