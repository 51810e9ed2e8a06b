#include "dori/ui/scene3d/worker.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dori/immortal.hpp"
#include "dori/thread.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::scene3d::view {

namespace {

// 0: not read yet; 1: false; 2: true.
std::atomic<int> in_place_switch{0};

struct JobQueue {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::variant<RenderJob, DrawingJob>> jobs;
  bool started = false;
  bool receiving = false;  // the worker runs and takes jobs
};

JobQueue& queue() {
  static dori::Immortal<JobQueue> q;
  return *q;
}

std::int64_t micros_since(dori::clock::SteadyTime t0) {
  return std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - t0).count();
}

// The trace line of the time the worker took for a frame since t0.
void mark_worker_frame(dori::clock::SteadyTime t0) {
  if (perf::open()) perf::mark("\traster3d " + std::to_string(micros_since(t0)));
}

// Ends a viewer's frame in flight on the UI thread: `deliver` shows what the
// worker made, unless the viewer was closed meanwhile, and says whether
// another frame must be asked for; so does a request made during the frame.
// Asked for by paced loops alone, that frame is a paced one, which the
// throttle and the rule for steps too small to see hold as they would have.
template <class Deliver>
void end_frame(ui::Ui& ui, node::NodeId host, Deliver&& deliver) {
  if (!ui.live(host)) return;
  const std::shared_ptr<SubScene> sub = ui.data_of<SubScene>(host);
  if (!sub) return;
  bool again = deliver();
  bool paced = false;
  {
    const SubScene::Borrow state = sub->borrow();
    // Not shown after all: the same frame is drawn again, at once.
    if (again) state->last_source.reset();
    paced = !again && state->again && !state->direct;
    again = again || state->again;
    state->in_flight = false;
    state->again = false;
  }
  if (!again) return;
  const std::optional<PacedFrame> in_loop = paced ? std::optional<PacedFrame>(std::in_place) : std::nullopt;
  SubScene::invalidate(sub, ui);
}

// Delivers a worker's picture.
struct RenderCompletion {
  Rastered rastered;
  node::NodeId host;
  node::NodeId canvas;

  void operator()(ui::Ui& ui) {
    end_frame(ui, host, [&] {
      if (const std::shared_ptr<SubScene> sub = ui.data_of<SubScene>(host)) {
        show_rastered(ui, *sub, std::move(rastered));
      }
      return false;
    });
  }
};

// Queues a frame's detached source for the window's next paint, which has
// OpenGL pose its meshes. When the OpenGL path went off or lost its context
// meanwhile, the frame is dropped and the next one goes to the CPU.
struct GpuCompletion {
  FrameSource frame;
  node::NodeId host;
  node::NodeId canvas;

  void operator()(ui::Ui& ui) {
    end_frame(ui, host, [&] {
      if (!gpu::takes_jobs()) return true;
      gpu::queue_job(canvas, std::move(frame));
      ui.request_paint(canvas);
      return false;
    });
  }
};

// The drawn bands of a picture whose rows lie one after the other; none
// for one with gaps between its rows, or with no pixels to read.
std::vector<PixelBox> bands_of(const image::Image& picture, std::uint32_t fill, const PixelBox& drawn) {
  if (picture.frames().empty()) return {};
  const dori_canvas::gfx::Image& raster = picture.frames().front().image;
  const auto width = static_cast<std::uint64_t>(std::max(raster.width(), 0));
  const auto height = static_cast<std::uint64_t>(std::max(raster.height(), 0));
  if (!raster || width == 0 || static_cast<std::uint64_t>(raster.stride()) != width * 4) return {};
  return drawn_bands(std::span(raster.pixels(), width * height), width, fill, drawn, kDrawnBandRows);
}

// A picture with its fill, its drawn box and the drawn bands read from it.
Rastered with_bands(image::Image picture, std::uint32_t fill, const PixelBox& drawn) {
  std::vector<PixelBox> bands = bands_of(picture, fill, drawn);
  return {std::move(picture), fill, drawn, std::move(bands)};
}

// Draws the source's frame with the worker's OpenGL context, which poses
// the meshes itself; prepares and rasters it where that path is off.
Rastered draw_picture(const FrameSource& source, node::NodeId canvas) {
  const dori::clock::SteadyTime t0 = dori::clock::steady_now();
  Rastered out;
  if (std::optional<gpu::Drawn> drawn = gpu::draw_on_worker(canvas, source)) {
    out = with_bands(std::move(drawn->picture), drawn->fill, drawn->drawn);
  } else {
    out = raster_picture(mesh::prepare_frame(source));
  }
  mark_worker_frame(t0);
  return out;
}

void render_worker() {
  keep_band_threads_on_this_thread(true);
  JobQueue& q = queue();
  // The waits are timed by the condition's own clock.
  using Clock = std::chrono::steady_clock;
  WorkerIdle idle;
  for (;;) {
    std::unique_lock<std::mutex> hold(q.lock);
    if (q.jobs.empty()) {
      // The frames sent together are drawn: the context is free again.
      hold.unlock();
      gpu::worker_idle();
      hold.lock();
    }
    if (!q.ready.wait_until(hold, idle.wait_until(Clock::now()), [&] { return !q.jobs.empty(); })) {
      hold.unlock();
      const WorkerIdle::Release release = idle.take(Clock::now());
      if (release.all) {
        // Idle: the large buffers go back. A picture handed back meanwhile
        // came from a window's own OpenGL frames, which take it again.
        release_render_buffers(kIdle);
        gpu::release_worker_caches();
      } else if (release.samples) {
        release_band_samples();
      }
      continue;
    }
    std::variant<RenderJob, DrawingJob> next = std::move(q.jobs.front());
    q.jobs.pop_front();
    hold.unlock();
    if (DrawingJob* drawing = std::get_if<DrawingJob>(&next)) {
      try {
        drawing->draw();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[ui] WARN a drawing on the 3-D render worker failed: %s\n", e.what());
      }
      drawing->draw = nullptr;  // what the drawing held goes here, not on the UI thread
      drawing->wake.post(app::Task{std::move(drawing->done), "dori_ui::scene3d::view::DrawingJob"});
      continue;
    }
    RenderJob& job = std::get<RenderJob>(next);
    if (job.path == gpu::Path::Window) {
      // The shared meshes are held by the scene's cache too: the UI thread
      // lets go of references only, unless a mesh changed meanwhile.
      job.wake.post(GpuCompletion{std::move(job.source), job.host, job.canvas});
      continue;
    }
    Rastered rastered = job.path == gpu::Path::Worker ? draw_picture(job.source, job.canvas)
                                                      : render_picture(job.source, true);
    idle.drew(Clock::now());
    job.source = {};  // the shared meshes and materials go here, not on the UI thread
    job.wake.post(RenderCompletion{std::move(rastered), job.host, job.canvas});
  }
}

}  // namespace

bool render_in_place() {
  int value = in_place_switch.load();
  if (value == 0) {
    const bool in_place = std::getenv("DORI_UI_HEADLESS") != nullptr && std::getenv("DORI_3D_ASYNC") == nullptr;
    value = in_place ? 2 : 1;
    in_place_switch.store(value);
  }
  return value == 2;
}

void reset_render_in_place_for_tests() { in_place_switch.store(0); }

namespace {

template <class Job>
bool send_job(Job& job) {
  JobQueue& q = queue();
  std::unique_lock<std::mutex> hold(q.lock);
  if (!q.started) {
    q.started = true;
    q.receiving = dori::thread::spawn_detached("dori-3d", render_worker).ok();
  }
  if (!q.receiving) return false;
  q.jobs.emplace_back(std::move(job));
  hold.unlock();
  q.ready.notify_one();
  return true;
}

}  // namespace

namespace {

// The frames held for the loop's present (UI thread only).
struct HeldFrames {
  bool on = false;
  std::vector<RenderJob> jobs;
};

HeldFrames& held_frames() {
  static dori::Immortal<HeldFrames> h;
  return *h;
}

bool worker_receiving() {
  JobQueue& q = queue();
  const std::lock_guard<std::mutex> hold(q.lock);
  return q.started && q.receiving;
}

// Frames the worker draws itself wait for the present: one for its OpenGL
// context, and one it rasters, whose threads would otherwise wake as the
// turn sends it and take the cores from the rest of the turn (on two cores
// the pulse that sent it stood waiting behind its raster, 4-11 ms).
bool held_for_the_present(const RenderJob& job) {
  return job.path == gpu::Path::Worker || job.path == gpu::Path::Cpu;
}

}  // namespace

bool send_render_job(RenderJob&& job) {
  HeldFrames& held = held_frames();
  if (held.on && held_for_the_present(job) && worker_receiving()) {
    held.jobs.push_back(std::move(job));
    return true;
  }
  return send_job(job);
}

void hold_worker_frames(bool on) {
  held_frames().on = on;
  if (!on) send_held_frames();
}

std::size_t send_held_frames() {
  std::vector<RenderJob> jobs = std::exchange(held_frames().jobs, {});
  for (RenderJob& job : jobs) {
    // Held only while the worker took jobs; one that stopped meanwhile
    // leaves the frame to this thread, as a missing worker does.
    if (!send_job(job)) job.wake.post(RenderCompletion{render_picture(job.source, false), job.host, job.canvas});
  }
  return jobs.size();
}

bool send_drawing_job(DrawingJob&& job) { return send_job(job); }

bool flat_pictures_on_worker() { return defer_to_pulse() && !render_in_place(); }

void refuse_render_jobs_for_tests() {
  JobQueue& q = queue();
  const std::lock_guard<std::mutex> hold(q.lock);
  q.started = true;
  q.receiving = false;
}

Rastered raster_picture(PreparedFrame frame) {
  CpuPicture drawn = render_cpu_picture(std::move(frame));
  if (!drawn.picture) return {std::nullopt, drawn.fill, drawn.drawn, {}};
  return with_bands(std::move(*drawn.picture), drawn.fill, drawn.drawn);
}

Rastered render_picture(const FrameSource& source, bool on_worker) {
  const dori::clock::SteadyTime t0 = dori::clock::steady_now();
  Rastered rastered = raster_picture(mesh::prepare_frame(source));
  if (on_worker) mark_worker_frame(t0);
  return rastered;
}

namespace {

dori_canvas::gfx::Rect rect_of(const PixelBox& box) {
  return {static_cast<double>(box.left), static_cast<double>(box.top), static_cast<double>(box.right),
          static_cast<double>(box.bottom)};
}

// Where two pictures of the same size and fill differ at most: band by band
// where both have their bands (a figure's outline is far from its box: its
// head, arms and legs leave much of the box the fill), else the box around
// both drawn boxes.
std::vector<dori_canvas::gfx::Rect> changed_boxes(const SubSceneState::Shown& before,
                                                  const SubSceneState::Shown& now) {
  std::vector<dori_canvas::gfx::Rect> boxes;
  if (before.bands.empty() || before.bands.size() != now.bands.size()) {
    const PixelBox both = unite(before.drawn, now.drawn);
    if (!both.empty()) boxes.push_back(rect_of(both));
    return boxes;
  }
  for (std::size_t i = 0; i < now.bands.size(); ++i) {
    const PixelBox both = unite(before.bands[i], now.bands[i]);
    if (!both.empty()) boxes.push_back(rect_of(both));
  }
  return boxes;
}

}  // namespace

void show_rastered(ui::Ui& ui, SubScene& sub, Rastered rastered) {
  std::optional<SubSceneState::Shown> before;
  {
    const SubScene::Borrow state = sub.borrow();
    before = std::exchange(state->shown, std::nullopt);
  }
  const node::Node* n = ui.node(sub.canvas);
  const auto* data = n ? n->kind.get<node::CanvasData>() : nullptr;
  if (!data || !rastered.picture || !rastered.drawn) {
    ui.set_canvas_image(sub.canvas, std::move(rastered.picture));
    return;
  }
  SubSceneState::Shown now{0,
                           rastered.picture->width(),
                           rastered.picture->height(),
                           rastered.fill,
                           *rastered.drawn,
                           std::move(rastered.bands)};
  // Still the picture shown last (nobody put another meanwhile), of the same size and fill.
  if (before && before->version == data->version && before->width == now.width && before->height == now.height &&
      before->fill == now.fill) {
    ui.set_canvas_image_within(sub.canvas, std::move(*rastered.picture), changed_boxes(*before, now));
  } else {
    ui.set_canvas_image(sub.canvas, std::move(rastered.picture));
  }
  const auto* shown = ui.node(sub.canvas)->kind.get<node::CanvasData>();
  now.version = shown->version;
  sub.borrow()->shown = now;
}

}  // namespace dori_ui::scene3d::view
