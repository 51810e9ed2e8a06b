#include "dori/ui/scene3d/view.hpp"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/picture_shift.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::scene3d::view {

using node::NodeId;

namespace {

// This thread's SubScenes waiting for render_pending, its switch, and how
// many paced frame functions run.
struct Invalidated {
  std::vector<std::shared_ptr<SubScene>> list;
  std::vector<std::weak_ptr<SubScene>> unseen;  // asked for a frame while their host did not show
  bool defer_to_pulse = false;
  int paced = 0;
  std::uint64_t paced_sent = 0;  // paced frames sent to the worker
};

Invalidated& invalidated() {
  thread_local Invalidated state;
  return state;
}

constexpr double kThrottledInterval = 20;  // ms
constexpr auto kThrottleGap = std::chrono::milliseconds(28);

// An idle animation's step (a paced frame at 30 a second), drawn on the
// processor or with OpenGL on the render worker, whose picture would land
// less than kUnseenShift device pixels from the picture shown is not drawn:
// with OpenGL too it would cost the UI thread, the worker and the present a
// frame that shows nothing new. The steps after it are measured from the
// picture shown, so the figure on screen never lags its pose by half a
// pixel and each jump a player sees is at most one step and half a pixel;
// half a pixel is about what a pixel's four samples tell apart at an edge.
// A slow drift is drawn once it has gone half a pixel, however long that
// takes: nothing is drawn again that did not move that far.
// Measured: Home's figure (460 x 500 device pixels) moves 0.1 to 3.2
// pixels a step, 37 % of its steps under half a pixel; the Locker's turn
// (378 x 452) moves 0.4 to 1.1 pixels a step.
constexpr double kUnseenShift = 0.5;  // device pixels

bool too_small_to_see(const SubSceneState& state, const FrameSource& source) {
  if (*state.interval <= kThrottledInterval || !state.last_source || !state.last_render_start) return false;
  const std::optional<double> shift = picture_shift(*state.last_source, source);
  return shift && *shift < kUnseenShift;
}

void warn_worker_unavailable() {
  static std::once_flag once;
  std::call_once(once, [] { std::fputs("[ui] WARN 3-D render worker unavailable; rendering in place\n", stderr); });
}

}  // namespace

std::pair<double, double> host_size(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return {0, 0};
  const auto* own = n->kind.get<node::CanvasData>();
  return own ? std::pair{own->width, own->height} : std::pair{n->width, n->height};
}


SubScene::Borrow::Borrow(SubScene& sub) : sub_(sub) {
  if (sub_.borrowed_) throw std::logic_error("a SubScene's state was taken while it was taken");
  sub_.borrowed_ = true;
}

SubScene::Borrow::~Borrow() { sub_.borrowed_ = false; }

std::shared_ptr<SubScene> SubScene::create(ui::Ui& ui, Scene3D scene, SceneNodeId root, SceneNodeId camera) {
  node::CanvasData picture;
  picture.width = 10;
  picture.height = 10;
  const NodeId canvas = ui.create(node::Kind(std::move(picture)), "Canvas", {"canvas"});
  const NodeId host = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {canvas});
  SubSceneState state;
  state.scene = std::move(scene);
  state.root = root;
  state.camera = camera;
  auto sub = std::make_shared<SubScene>(host, canvas, std::move(state));
  const auto follow_size = [sub](ui::Ui& u, NodeId id) {
    const auto [width, height] = host_size(u, id);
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

bool frames_on_processor() { return render_in_place() || gpu::frame_path() == gpu::Path::Cpu; }

PacedFrame::PacedFrame() { ++invalidated().paced; }
PacedFrame::~PacedFrame() { --invalidated().paced; }

void SubScene::invalidate(const std::shared_ptr<SubScene>& sub, ui::Ui& ui) {
  if (sub->borrowed_) throw std::logic_error("a frame was asked for while the SubScene's state was taken");
  if (invalidated().paced == 0) sub->state_.direct = true;
  if (sub->state_.pending) return;
  sub->state_.pending = true;
  Invalidated& waiting = invalidated();
  if (waiting.defer_to_pulse) {
    waiting.list.push_back(sub);
    return;
  }
  // Before the event loop runs there is no pulse to wait for.
  ui.post_task([sub](ui::Ui& u) { sub->render_now(u); }, "dori_ui::scene3d::view::SubScene::invalidate");
}

void SubScene::render_now(ui::Ui& ui) {
  if (borrowed_) throw std::logic_error("a frame was rendered while the SubScene's state was taken");
  state_.pending = false;
  if (!ui.live(canvas) || !ui.live(host)) return;
  const auto [width, height] = host_size(ui, host);
  if (!(width >= 1) || !(height >= 1)) return;
  if (!render_gate::node_visible(ui, host)) {
    // Nobody would see it: drawn once the host shows again.
    if (!std::exchange(state_.unseen, true)) invalidated().unseen.push_back(ui.data_of<SubScene>(host));
    return;
  }
  state_.unseen = false;
  const double scale = ui.window_scale(host);
  FrameSource source;
  dori::clock::SteadyTime started{};
  bool on_worker = false;
  bool paced = false;
  gpu::Path path = gpu::Path::Cpu;
  {
    const Borrow state = borrow();
    const dori::clock::SteadyTime now = dori::clock::steady_now();
    if (!state->direct && *state->interval > kThrottledInterval && state->last_render_start &&
        now - *state->last_render_start < kThrottleGap) {
      return;  // the next paced frame asks again
    }
    if (state->in_flight) {
      state->again = true;
      return;
    }
    paced = !state->direct;
    state->direct = false;
    // The worker prepares every frame out of place; it rasters the CPU's
    // and draws the GPU's with its own context, or hands them back for the
    // window's next paint to draw.
    on_worker = !render_in_place();
    if (on_worker) path = gpu::frame_path();
    ViewParams params;
    params.width = width;
    params.height = height;
    params.scale = scale;
    params.fill = state->fill;
    params.camera = state->camera;
    params.antialias = true;
    // The worker prepares the frame from a detached source; here only
    // the walk of the nodes is done.
    source = mesh::take_frame_source(state->scene, state->root, params, on_worker);
    // Nothing moved since the last frame: it shows this picture already.
    if (state->last_source && same_picture(*state->last_source, source)) return;
    if (paced && too_small_to_see(*state, source)) return;
    state->last_source = source;
    ++state->frames;
    state->in_flight = on_worker;
    state->last_render_start = now;
    started = now;
  }
  // The trace line of what the UI thread spent on the frame's preparation.
  const std::uint64_t pixels_wide = pixel_size(width, scale), pixels_high = pixel_size(height, scale);
  const auto mark_prepared = [&] {
    if (!perf::open()) return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - started).count();
    perf::mark("prepare3d " + std::to_string(us) + " " + std::to_string(pixels_wide) + "x" + std::to_string(pixels_high));
  };
  mark_prepared();
  if (on_worker) {
    RenderJob job{ui.waker(), std::move(source), host, canvas, path};
    if (send_render_job(std::move(job))) {
      if (paced) ++invalidated().paced_sent;
      return;
    }
    // A missing worker must not freeze the viewer: this frame is prepared here.
    warn_worker_unavailable();
    source = std::move(job.source);
    const Borrow state = borrow();
    state->in_flight = false;
  }
  if (path != gpu::Path::Cpu && gpu::takes_jobs()) {
    gpu::queue_job(canvas, mesh::prepare_frame(source));
    ui.request_paint(canvas);
    return;
  }
  show_rastered(ui, *this, render_picture(source, false));
}

ViewerState SubScene::set_camera(std::shared_ptr<SubScene> sub, SceneNodeId model_root, SceneNodeId turntable,
                                 SceneNodeId camera, TransformId turn, double start_angle) {
  return {std::move(sub),    std::make_shared<double>(start_angle), std::make_shared<double>(0.0),
          std::make_shared<double>(0.0), std::make_shared<double>(0.0), model_root, turntable, camera, turn};
}

std::size_t render_pending(ui::Ui& ui) {
  return render_pending_with(ui, [](SubScene& sub, ui::Ui& u) { sub.render_now(u); });
}

std::size_t render_pending_with(ui::Ui& ui, const Render& render) {
  // The frames of hosts that did not show when asked for, once they show.
  std::vector<std::weak_ptr<SubScene>>& unseen = invalidated().unseen;
  std::erase_if(unseen, [&ui](const std::weak_ptr<SubScene>& weak) {
    const std::shared_ptr<SubScene> sub = weak.lock();
    if (!sub || !ui.live(sub->host) || !sub->borrow()->unseen) return true;
    if (!render_gate::node_visible(ui, sub->host)) return false;
    sub->borrow()->unseen = false;
    SubScene::invalidate(sub, ui);
    return true;
  });
  std::size_t rendered = 0;
  for (int pass = 0; pass < 4; ++pass) {
    const std::vector<std::shared_ptr<SubScene>> list = std::exchange(invalidated().list, {});
    if (list.empty()) break;
    for (const std::shared_ptr<SubScene>& sub : list) render(*sub, ui);
    rendered += list.size();
  }
  return rendered;
}

void set_defer_to_pulse(bool on) { invalidated().defer_to_pulse = on; }

bool defer_to_pulse() { return invalidated().defer_to_pulse; }

std::uint64_t paced_frames_sent() { return invalidated().paced_sent; }

}  // namespace dori_ui::scene3d::view
