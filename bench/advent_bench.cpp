// The advent calendar over Home in the 1240 x 790 shell of the start tests:
// a frame with today's sheen and the winter scene moving, and a rebuild of
// the 24 doors, against a full repaint of Home in the same run; the present
// overlay's frame with the turning present, drawn on the processor and
// through OpenGL (the X display's; Mesa's llvmpipe under Xvfb, allowed with
// DORI_3D_GL_SOFTWARE=1), against the same frame without the 3-D host; a
// frame of the confetti (90 pieces moved) against a plain repaint; and the
// CPU time of one second at rest once the reveal and once the page has
// closed. Without a display the OpenGL frame is skipped with its reason.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <optional>
#include <string>

#include "cpu_second.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/advent/present.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "gl_window.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace advent = dori_launcher::screens::advent;
using dori_core::Json;
using dori_ui::node::NodeId;

Json calendar(bool opened) {
  Json days = Json::array();
  for (int d = 1; d <= 24; ++d) {
    const char* state = d < 12 ? (d % 5 == 3 ? "missed" : "opened") : d > 12 ? "locked" : opened ? "opened" : "today";
    Json day{{"day", d}, {"state", state}};
    if (std::string_view(state) == "opened") day["reward"] = {{"type", "coins"}, {"amount", 150}, {"name", "150 Coins"}};
    days.push_back(std::move(day));
  }
  return Json{{"running", true}, {"today", 12}, {"year", 2026}, {"openedToday", opened}, {"days", days}};
}

struct AdventWorld {
  // The present drawn on the processor, in place.
  dori::testsupport::ScopedEnv cpu{"DORI_3D_CPU", "1"};
  dori_launcher::testing::BuiltShell shell{true};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void paint(bool full) {
    ui().windows()[shell.handles.window].full_repaint = full;
    ui().repaint_window(shell.handles.window, surface->canvas());
  }
  void frame() {
    dori_ui::anim::pulse(ui(), true);
    ui().layout();
    paint(false);
  }
  advent::PagePtr open() {
    advent::build(ui(), calendar(false), nullptr, nullptr, [](dori_ui::ui::Ui&) {});
    for (int i = 0; i < 90; ++i) frame();  // the entrance
    return advent::current_page();
  }
  void close(const advent::PagePtr& page) {
    advent::close(ui(), page);
    for (int i = 0; i < 30; ++i) frame();
  }
  // The present over an open page, its drop ended.
  std::pair<advent::PagePtr, advent::DoorRef> present() {
    const advent::PagePtr page = open();
    Json reply = calendar(true);
    reply["reward"] = {{"type", "coins"}, {"amount", 1500}, {"day", 12}, {"name", "1,500 Coins"}};
    const NodeId cell = ui().node(page->grid)->children.front();
    advent::DoorRef door{page, std::make_shared<double>(1.0), cell, ui().node(cell)->children.back()};
    page->opening = true;
    advent::show_present(door, ui(), reply);
    for (int i = 0; i < 70; ++i) frame();
    return {page, door};
  }
};

AdventWorld* world = nullptr;

void home_repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), world->shell.handles.window);
    world->paint(true);
  }
}

void calendar_frame(benchmark::State& state) {
  const advent::PagePtr page = world->open();
  for (auto _ : state) world->frame();
  world->close(page);
}

void grid_rebuild(benchmark::State& state) {
  const advent::PagePtr page = world->open();
  for (auto _ : state) {
    advent::render_doors(world->ui(), page, false);
    world->ui().layout();
  }
  world->close(page);
}

namespace gpu = dori_ui::scene3d::gpu;

// The present turning over its overlay, its 3-D host shown or hidden. The
// present opens by itself 7 s after it appeared (437 frames of 16 ms): it
// is shown anew every 300 frames, outside the timing, so every frame timed
// is one of the turn.
class TurningPresent {
 public:
  explicit TurningPresent(bool with_host) : with_host_(with_host) { show(); }
  ~TurningPresent() { hide(); }
  TurningPresent(const TurningPresent&) = delete;
  TurningPresent& operator=(const TurningPresent&) = delete;

  void next(benchmark::State& state) {
    if (++frames_ < 300) return;
    state.PauseTiming();
    hide();
    show();
    frames_ = 0;
    state.ResumeTiming();
  }

 private:
  void show() {
    page_ = world->present().first;
    const NodeId overlay = world->ui().node(page_->card)->children.back();
    if (!with_host_) world->ui().set_visible(world->ui().node(overlay)->children[3], false);
  }
  void hide() {
    page_->opening = false;
    world->close(page_);
  }

  bool with_host_;
  advent::PagePtr page_;
  int frames_ = 0;
};

void present_frame(benchmark::State& state, bool with_host) {
  TurningPresent present(with_host);
  for (auto _ : state) {
    // A frame of the turn: the present moves, the scene draws it.
    world->frame();
    dori_ui::scene3d::view::render_pending(world->ui());
    present.next(state);
  }
}

void present_turning(benchmark::State& state) { present_frame(state, true); }
void present_without_host(benchmark::State& state) { present_frame(state, false); }

// The same frame with the scene drawn through OpenGL, as the window's loop
// runs it: the pulse turns the present and hands the scene to the render
// worker, which prepares the frame; the paint draws it on the GPU, reads it
// back and paints the window. The wait for the worker is in the wall time
// (and counted apart), not in the UI thread's processor time.
void gl_frames(benchmark::State& state) {
  TurningPresent present(true);
  dori_ui::ui::Ui& ui = world->ui();
  std::uint64_t gpu_frames = 0;
  std::chrono::steady_clock::duration waited{};
  for (auto _ : state) {
    dori_ui::anim::pulse(ui, true);
    ui.layout();
    const auto asked = std::chrono::steady_clock::now();
    while (gpu::queued_jobs() == 0 && gpu::takes_jobs()) {
      ui.run_posted_tasks();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    waited += std::chrono::steady_clock::now() - asked;
    if (!gpu::takes_jobs()) {
      state.SkipWithError("the OpenGL path went off");
      break;
    }
    gpu::draw_subscene(ui);
    world->paint(false);
    ++gpu_frames;
    present.next(state);
  }
  if (gpu::state() != gpu::State::Ready && !state.error_occurred()) state.SkipWithError("the OpenGL path failed");
  state.counters["gpu_frames"] = static_cast<double>(gpu_frames);
  // The part of a frame the UI thread spends waiting for the worker.
  state.counters["worker_wait_ms"] = benchmark::Counter(
      std::chrono::duration<double, std::milli>(waited).count(), benchmark::Counter::kAvgIterations);
}

void present_turning_gl(benchmark::State& state) {
  // Out of place, on the OpenGL path; back on the processor in place after.
  {
    const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
    const dori::testsupport::ScopedEnv no_cpu("DORI_3D_CPU", std::nullopt);
    const dori::testsupport::ScopedEnv gl_software("DORI_3D_GL_SOFTWARE", "1");
    gpu::reset_for_tests();
    dori_ui::scene3d::view::reset_render_in_place_for_tests();
    if (dori_bench::gpu_ready(state)) gl_frames(state);
  }
  gpu::reset_for_tests();
  dori_ui::scene3d::view::reset_render_in_place_for_tests();
}

void confetti_frame(benchmark::State& state) {
  const advent::PagePtr page = world->open();
  const NodeId layer = world->ui().create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
  world->ui().insert_child(page->card, dori_ui::ui::Ui::kEnd, layer);
  for (auto _ : state) {
    state.PauseTiming();
    if (world->ui().node(layer)->children.empty()) {
      advent::confetti(world->ui(), layer, page->card);
      world->frame();
    }
    state.ResumeTiming();
    world->frame();
  }
  world->close(page);
}

// One second at rest: a pulse, layout and paint whenever the loop would
// run one, sleeping until input when nothing moves.
double rest_second() {
  int frames = 0;
  return dori_bench::cpu_ms_at_rest(
      [&]() -> std::optional<std::chrono::steady_clock::time_point> {
        const bool running = dori_ui::anim::pulse(world->ui(), true);
        world->ui().layout();
        world->paint(false);
        if (!running) return std::nullopt;
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(16);
      },
      frames);
}

void idle_floor(benchmark::State& state) {
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = dori_bench::cpu_ms_in_one_second([] {});
  state.counters["cpu_ms_per_s"] = cpu_ms;
}

void idle_after_close(benchmark::State& state) {
  world->close(world->open());
  world->shell.settle_motion();
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = rest_second();
  state.counters["cpu_ms_per_s"] = cpu_ms;
}

void idle_after_reveal_closed(benchmark::State& state) {
  auto [page, door] = world->present();
  advent::run_present_action(world->ui());
  for (int i = 0; i < 200; ++i) world->frame();  // the opening and the reveal
  const NodeId overlay = world->ui().node(page->card)->children.back();
  for (const NodeId n : world->ui().lookup_all(overlay, ".primary-button")) world->ui().fire_action(n);
  for (int i = 0; i < 200; ++i) world->frame();
  world->close(page);
  world->shell.settle_motion();
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = rest_second();
  state.counters["cpu_ms_per_s"] = cpu_ms;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    AdventWorld w;
    world = &w;
    benchmark::RegisterBenchmark("home_repaint", home_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("calendar_frame", calendar_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grid_rebuild", grid_rebuild)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("present_without_host", present_without_host)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("present_turning", present_turning)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("present_turning_gl", present_turning_gl)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("confetti_frame", confetti_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("idle_floor", idle_floor)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("idle_after_close", idle_after_close)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("idle_after_reveal_closed", idle_after_reveal_closed)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("A calendar frame (sheen and scene moving) against a full repaint of Home", "home_repaint",
                         "calendar_frame");
    reporter.print_ratio("A rebuild of the 24 doors against a full repaint of Home", "home_repaint", "grid_rebuild");
    reporter.print_ratio("The overlay's frame with the turning present (CPU) against the same frame without it",
                         "present_without_host", "present_turning");
    reporter.print_ratio("The overlay's frame with the turning present (OpenGL) against the same frame without it",
                         "present_without_host", "present_turning_gl");
    reporter.print_ratio("The overlay's frame with the turning present (OpenGL) against a full repaint of Home",
                         "home_repaint", "present_turning_gl");
    reporter.print_ratio("The turning present's frame through OpenGL against the same on the processor",
                         "present_turning", "present_turning_gl");
    reporter.print_ratio("A confetti frame (90 pieces moved) against a full repaint of Home", "home_repaint",
                         "confetti_frame");
    reporter.print_ratio("A second at rest after the page closed against a second of sleeps", "idle_floor",
                         "idle_after_close");
    reporter.print_ratio("A second at rest after the reveal and the page closed against a second of sleeps",
                         "idle_floor", "idle_after_reveal_closed");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
