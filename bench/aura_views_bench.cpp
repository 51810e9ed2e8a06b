// Where auras are seen: one card still (90 steps and the frame painted
// around the figure) against painting the figure alone; the effect image
// cache's pictures after the store's aura grid at two window densities;
// one drawn frame of the aura around a 300 x 400 viewer against a plain
// repaint of its two canvases; the UI thread's processor time for one drawn
// frame of the densest aura, hologram, around the viewer at window scales 1
// and 2 (and of orbit at 1), its frames drawn where the window's loop has
// them drawn, with the render worker's time for them; and the attach's
// processor time for a second of pulses while the viewer is scrolled off
// screen.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "dori/canvas/context.hpp"
#include "dori/clock.hpp"
#include "dori/ui/aura_fx/attach.hpp"
#include "dori/ui/aura_fx/layer.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"
#include "shipped_resources.hpp"
#include "shown_window.hpp"
#include "thread_cpu.hpp"

namespace {

namespace fx = dori_ui::effects;
using dori_ui::node::NodeId;

constexpr double kStillW = 220;  // the store grid's card picture
constexpr double kStillH = 170;

void figure_only(benchmark::State& state) {
  for (auto _ : state) {
    dori_canvas::context::Context ctx(kStillW, kStillH);
    const fx::DrawList camera = fx::card_draw_list(0, kStillW, kStillH);
    dori_ui::aura_fx::draw_figure(*ctx.canvas(), ctx.state, kStillW / 2, camera.centre_y,
                                  camera.focal / camera.distance);
    benchmark::DoNotOptimize(ctx.snapshot());
  }
}

void card_still(benchmark::State& state) {
  (void)fx::card_frame_picture(dori_bench::shipped_resources(), *fx::aura::Aura::create(0), {}, 8, 8);  // warm caches
  for (auto _ : state) {
    const fx::aura::AuraRef orbit = fx::aura::Aura::create(fx::aura::kOrbit);
    orbit->rng = fx::EffectRandom(7);
    benchmark::DoNotOptimize(fx::card_frame_picture(dori_bench::shipped_resources(), *orbit, {}, kStillW, kStillH));
  }
}

// The cache's picture bytes once every kind's card is in it at that density.
double grid_megabytes(double scale) {
  double bytes = 0;
  for (std::uint32_t kind = 0; kind < fx::kAuraKinds; ++kind) {
    const auto still = fx::render_card_frame(dori_bench::shipped_resources(), kind, {}, kStillW * scale,
                                             kStillH * scale);
    if (still) bytes += static_cast<double>(still->width * still->height * 4);
  }
  return bytes / (1024.0 * 1024.0);
}

// A 300 x 400 viewer in a window (of that scale) with its camera 93 back.
struct Viewer {
  dori_ui::ui::Ui ui;
  std::shared_ptr<dori_ui::scene3d::view::SubScene> sub;
  std::shared_ptr<dori_ui::aura_fx::AttachState> aura;

  explicit Viewer(const char* name = "orbit", double scale = 1) {
    dori_ui::scene3d::Scene3D scene;
    const auto root = scene.add_node(dori_ui::scene3d::Group{});
    const auto camera = scene.add_node(dori_ui::scene3d::Camera{});
    scene.node(camera).translate = {0, 0, -93};
    scene.attach(root, camera);
    sub = dori_ui::scene3d::view::SubScene::create(ui, std::move(scene), root, camera);
    ui.set_data(sub->host, std::make_shared<dori_ui::scene3d::view::ViewerState>(
                               dori_ui::scene3d::view::SubScene::set_camera(sub, root, root, camera, 0, 18.0)));
    ui.set_pref_size(sub->host, 300, 400);
    dori_bench::show_in_window(ui, sub->host, 300, 400);
    ui.windows().back().scale = scale;
    aura = dori_ui::aura_fx::attach(ui, sub->host,
                                    {name, [] { return fx::Settings{}; }, dori_bench::shipped_resources(), false});
    // The attach's worker warms the atlas.
    while (!aura->data_root.ready->load()) std::this_thread::yield();
  }
};

void attach_frame(benchmark::State& state) {
  Viewer v;
  std::uint64_t now = 1000000000;
  for (int i = 0; i < 60; ++i) dori_ui::aura_fx::attach_frame(v.ui, *v.aura, now += 25000000);  // a full ring
  for (auto _ : state) dori_ui::aura_fx::attach_frame(v.ui, *v.aura, now += 25000000);
}

double thread_cpu_us() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// This thread's processor time for each drawn frame, as the window's loop
// runs it (frames drawn where the loop has them drawn): the frame's call and
// the task that shows its pictures, not the wait between them.
void attach_ui_thread(benchmark::State& state, const char* name, double scale) {
  Viewer v(name, scale);
  dori_ui::scene3d::view::set_defer_to_pulse(true);
  std::uint64_t now = 1000000000;
  double spent = 0;
  std::uint64_t frames = 0;
  const auto version = [&] {
    const auto* canvas = v.ui.node(v.aura->upper_canvas.node)->kind.get<dori_ui::node::CanvasData>();
    return canvas ? canvas->version : 0;
  };
  const auto frame = [&](bool counted) {
    const std::uint64_t before = version();
    const double t0 = thread_cpu_us();
    dori_ui::aura_fx::attach_frame(v.ui, *v.aura, now += 25000000);
    double t1 = thread_cpu_us();
    // A frame drawn elsewhere shows with a posted task.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (version() == before && std::chrono::steady_clock::now() < give_up) {
      v.ui.stage_posted_tasks();
      if (v.ui.local_task_count() == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        continue;
      }
      const double t2 = thread_cpu_us();
      v.ui.run_posted_tasks();
      t1 += thread_cpu_us() - t2;
    }
    if (counted) {
      spent += t1 - t0;
      ++frames;
    }
  };
  for (int i = 0; i < 60; ++i) frame(false);  // a full ring
  const std::set<int> worker = dori_bench::threads_named("dori-3d");
  const std::int64_t worker_before = dori_bench::cpu_of(worker);
  for (auto _ : state) frame(true);
  const std::int64_t worker_spent = dori_bench::cpu_of(worker) - worker_before;
  dori_ui::scene3d::view::set_defer_to_pulse(false);
  state.counters["ui_thread_us_a_frame"] = frames ? spent / static_cast<double>(frames) : 0;
  // What the render worker spent on them (none where they are drawn here).
  state.counters["worker_us_a_frame"] = frames ? static_cast<double>(worker_spent) / 1e3 / static_cast<double>(frames) : 0;
}

void plain_repaint(benchmark::State& state) {
  Viewer v;
  for (auto _ : state) {
    dori_ui::aura_fx::paint_passes(v.ui, v.aura->data_root, v.aura->lower_canvas, v.aura->upper_canvas, {});
  }
}

// A second of 60 pulses of the attach while its viewer is off screen.
void off_screen_second(benchmark::State& state) {
  Viewer v;
  v.ui.set_layout_position(v.sub->host, 0, 10000);  // scrolled far below the window
  std::uint64_t now = 1000000000;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) dori_ui::aura_fx::attach_frame(v.ui, *v.aura, now += 16666667);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
  benchmark::RegisterBenchmark("figure_only_220x170", figure_only)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("card_still_orbit_220x170", card_still)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain_repaint_300x400", plain_repaint)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("attach_frame_orbit_300x400", attach_frame)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("off_screen_second", off_screen_second)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("attach_ui_thread_orbit_x1", attach_ui_thread, "orbit", 1.0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("attach_ui_thread_hologram_x1", attach_ui_thread, "hologram", 1.0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("attach_ui_thread_hologram_x2", attach_ui_thread, "hologram", 2.0)
      ->Unit(benchmark::kMicrosecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("card still", "figure_only_220x170", "card_still_orbit_220x170");
  reporter.print_ratio("attach frame", "plain_repaint_300x400", "attach_frame_orbit_300x400");
  if (const double s = reporter.cpu_seconds("off_screen_second"); s >= 0)
    std::printf("attach off screen: %.4f %% of one core\n", 100 * s);
  std::printf("effect image cache after the aura grid: %.2f MB at scale 1, %.2f MB more at scale 2\n",
              grid_megabytes(1), grid_megabytes(2));
  benchmark::Shutdown();
  return 0;
}
