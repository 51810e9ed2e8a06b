// Home with 50 profiles, 50 servers, friends, a party and news: building,
// laying out and painting the page against a plain full repaint of the same
// 1240 x 790 window, the frame of each of 20 scroll steps down the right
// column, and the player's figure made, laid out, drawn and painted on the
// stage in 3-D (its model not built yet, and prepared on a worker) against
// the plain stand-in, measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "ratio_reporter.hpp"
#include "start/home_world.hpp"
#include "window_painter.hpp"

namespace {

using dori_ui::node::NodeId;

constexpr int kSteps = 20;

struct Page {
  dori_launcher::testing::HomeWorld home;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  dori_ui::ui::Ui& ui() { return home.ui(); }
  void paint(bool full) {
    ui().windows()[0].full_repaint = full;
    ui().repaint_window(0, surface->canvas());
  }
  // The right column's scroll pane and how far it scrolls, in pixels.
  NodeId pane() const { return *pane_; }
  double range() const { return range_; }
  void find_pane() {
    pane_ = home.right_pane();
    const auto* data = pane_ ? ui().node(*pane_)->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
    range_ = data ? data->content_height - data->viewport_height : 0;
  }
  // Scrolls to the step (0 at the top, kSteps at the bottom) and paints the frame.
  void scroll_to(int step) {
    const auto* data = ui().node(pane())->kind.get<dori_ui::node::ScrollPaneData>();
    ui().set_vvalue(pane(), data->v_min + (data->v_max - data->v_min) * step / kSteps);
    ui().layout();
    paint(false);
  }

 private:
  std::optional<NodeId> pane_;
  double range_ = 0;
};

Page* page = nullptr;

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(page->ui(), 0);
    page->paint(true);
  }
}

// Also reports the mean milliseconds of its three parts.
void show_home(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration parts[3]{};
  for (auto _ : state) {
    const auto start = Clock::now();
    dori_launcher::screens::home::show(page->home.app, page->ui());
    const auto built = Clock::now();
    page->ui().layout();
    const auto laid_out = Clock::now();
    page->paint(false);
    parts[0] += built - start;
    parts[1] += laid_out - built;
    parts[2] += Clock::now() - laid_out;
    state.PauseTiming();
    // The previous page leaves, its nodes freed.
    page->home.settle();
    page->ui().layout();
    page->paint(true);
    state.ResumeTiming();
  }
  const char* names[3] = {"build_ms", "layout_ms", "paint_ms"};
  for (int i = 0; i < 3; ++i) {
    state.counters[names[i]] = benchmark::Counter(std::chrono::duration<double, std::milli>(parts[i]).count(),
                                                  benchmark::Counter::kAvgIterations);
  }
}

// The frame of scroll step `step` (1..kSteps), from the step before.
void scroll_step(benchmark::State& state, int step) {
  // show_home built the page again.
  page->find_pane();
  for (auto _ : state) {
    state.PauseTiming();
    page->scroll_to(step - 1);
    state.ResumeTiming();
    page->scroll_to(step);
  }
}

// How the 3-D figure's model stands when the maker is asked for it, and
// where its pictures are rastered: `prepared` on this thread, as the
// headless tests do; `on_worker` on the render worker, as in a window.
enum class Figure { plain, cold, prepared, on_worker };

// The 3-D scene under the node, if any.
std::shared_ptr<dori_ui::scene3d::view::SubScene> sub_scene_under(dori_ui::ui::Ui& ui, NodeId node) {
  if (auto sub = ui.data_of<dori_ui::scene3d::view::SubScene>(node)) return sub;
  for (const NodeId child : ui.children(node)) {
    if (auto sub = sub_scene_under(ui, child)) return sub;
  }
  return nullptr;
}

// The figure of the player's look from the maker, standing on Home's stage
// in place of the one shown: made, laid out, its picture drawn (the 3-D
// one's CPU raster) and the window painted. `cold`: no model is built yet,
// so the maker stands a holder and hands the build to a worker (waited for
// outside the timing); `prepared`: a worker built it before, as Home does
// while it reads the look. Also reports the mean milliseconds of making,
// layout and painting.
void stage_figure(benchmark::State& state, Figure kind) {
  using Clock = std::chrono::steady_clock;
  const std::optional<NodeId> holder = dori_launcher::screens::home_player::player().borrow()->holder;
  const std::optional<dori_launcher::screens::figure::Skin> skin =
      dori_launcher::screens::home_player::player().borrow()->skin;
  if (!holder || !skin) {
    state.SkipWithError("Home shows no figure");
    return;
  }
  // The 3-D maker itself: the Home world's own stands plain figures.
  dori_launcher::testing::PlainPlayerMaker plain;
  const std::unique_ptr<dori_launcher::screens::figure::FigureMaker> viewers =
      dori_launcher::screens::figure::viewer_maker();
  dori_launcher::screens::figure::FigureMaker& maker = kind == Figure::plain ? plain : *viewers;
  const dori_launcher::screens::figure::Look look{*skin, std::nullopt, std::nullopt, std::nullopt, 0};
  const auto ready = [&] {
    dori_ui::skin3d::idle::forget_idle_models();
    if (kind == Figure::prepared || kind == Figure::on_worker) {
      std::jthread(dori_launcher::screens::figure::preparation(*skin)).join();
    }
  };
  ready();
  std::optional<dori::testsupport::ScopedEnv> async;
  if (kind == Figure::on_worker) async.emplace("DORI_3D_ASYNC", "1");
  dori_ui::scene3d::view::reset_render_in_place_for_tests();
  Clock::duration parts[3]{};
  Clock::duration landed{};
  for (auto _ : state) {
    const std::uint64_t jobs_before = dori_launcher::widgets::completions::last_id();
    const auto start = Clock::now();
    const NodeId figure = *maker.idle_viewer(page->ui(), look);
    const auto made = Clock::now();
    page->ui().set_min_size(figure, 0, 0);
    page->ui().insert_child(*holder, dori_ui::ui::Ui::kEnd, figure);
    page->ui().layout();
    const auto laid_out = Clock::now();
    page->ui().run_posted_tasks();
    page->paint(false);
    parts[0] += made - start;
    parts[1] += laid_out - made;
    parts[2] += Clock::now() - laid_out;
    state.PauseTiming();
    // The build a holder handed to a worker, if any.
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    while (job != jobs_before && dori_launcher::widgets::completions::parked(job)) {
      page->ui().run_posted_tasks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The picture the render worker rasters, until it is on the canvas.
    if (const auto sub = sub_scene_under(page->ui(), figure)) {
      while (sub->borrow()->in_flight) {
        std::this_thread::yield();
        page->ui().run_posted_tasks();
      }
      landed += Clock::now() - start;
    }
    page->ui().destroy(figure);
    page->ui().layout();
    page->paint(true);
    ready();
    state.ResumeTiming();
  }
  const char* names[3] = {"make_ms", "layout_ms", "paint_ms"};
  for (int i = 0; i < 3; ++i) {
    state.counters[names[i]] = benchmark::Counter(std::chrono::duration<double, std::milli>(parts[i]).count(),
                                                  benchmark::Counter::kAvgIterations);
  }
  // From the making until the worker's picture was on the canvas.
  state.counters["picture_ms"] = benchmark::Counter(std::chrono::duration<double, std::milli>(landed).count(),
                                                    benchmark::Counter::kAvgIterations);
  async.reset();
  dori_ui::scene3d::view::reset_render_in_place_for_tests();
}

std::string step_name(int step) {
  char name[32];
  std::snprintf(name, sizeof name, "scroll_step_%02d", step);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    Page p;
    if (!p.home.stored) {
      std::fprintf(stderr, "the profiles and servers could not be stored\n");
      return 1;
    }
    p.home.show();
    p.home.settle();
    p.ui().layout();
    p.paint(true);
    p.find_pane();
    std::printf("Home: %zu live nodes, right column scrolls %.0f px\n", p.ui().live_count(), p.range());
    page = &p;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("show_home", show_home)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("figure_plain", stage_figure, Figure::plain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("figure_3d_cold", stage_figure, Figure::cold)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("figure_3d", stage_figure, Figure::prepared)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("figure_3d_on_worker", stage_figure, Figure::on_worker)
        ->Unit(benchmark::kMillisecond);
    if (p.range() > 0) {
      for (int step = 1; step <= kSteps; ++step) {
        benchmark::RegisterBenchmark(step_name(step).c_str(), scroll_step, step)->Unit(benchmark::kMillisecond);
      }
    }
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Home built, laid out and painted", "repaint", "show_home");
    reporter.print_ratio("the player's figure on the stage, 3-D built on a worker meanwhile against the plain stand-in",
                         "figure_plain", "figure_3d_cold");
    reporter.print_ratio("the player's figure on the stage, 3-D prepared on a worker against the plain stand-in",
                         "figure_plain", "figure_3d");
    reporter.print_ratio("the player's figure on the stage, 3-D prepared and rastered on workers against the plain "
                         "stand-in (the UI thread's share)",
                         "figure_plain", "figure_3d_on_worker");
    reporter.print_ratio("the player's figure on the stage, the UI thread's share against a full repaint", "repaint",
                         "figure_3d_on_worker");
    if (p.range() <= 0) std::printf("scrolling the right column: it does not scroll at 1240 x 790\n");
    reporter.print_ratio("scroll frame, last step against the first", step_name(1), step_name(kSteps));
    reporter.print_ratio("scroll frame, last step against a full repaint", "repaint", step_name(kSteps));
    page = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
