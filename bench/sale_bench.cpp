// A coin sale in the 1240 x 790 shell of the start tests, on Home: the frame
// that ticks the strip's countdown (a step of the animations, the layout
// and an incremental paint) and the frames of the sale page's entrance, each
// against a full repaint of the same window measured in the same run. The
// entrance's worst frame is a counter, and apart from it the worst first
// frame of a page (its style, layout and first paint) and of the frames after.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/clock.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/sale/banner.hpp"
#include "dori/launcher/screens/store/sale/page.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace sale = dori_launcher::screens::store::sale;
using dori_core::Json;
using dori_ui::node::NodeId;

constexpr std::int64_t kHour = 3'600'000;

Json sale_json(const std::string& id) {
  const std::int64_t now = dori::clock::now_millis();
  return {{"id", id},          {"name", "Summer sale"}, {"percent", 50},
          {"active", true},    {"coins", true},         {"from", now - kHour},
          {"until", now + 50 * kHour}};
}

Json catalog(const std::string& id) {
  Json c = Json::parse(R"({"currency":"USD","checkoutEnabled":true,"items":[],"coinPacks":[
    {"id":"p1","coins":500,"bonus":0,"price":4.99,"fullPrice":9.98},
    {"id":"p2","coins":1000,"bonus":250,"price":19.99,"fullPrice":39.98},
    {"id":"p3","coins":2000,"bonus":0,"price":19.99,"fullPrice":49.0}]})");
  c["sale"] = sale_json(id);
  return c;
}

struct SaleWorld {
  dori_launcher::testing::BuiltShell shell{true};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  SaleWorld() {
    shell.sign_in();
    shell.app->navigate(ui(), "home");
    shell.settle_motion();
    sale::banner(shell.app, ui(), sale_json("summer"), sale::Mode::Quiet);
    shell.settle_motion();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  // One frame: the pulse, the layout and an incremental paint.
  double frame() {
    const auto start = std::chrono::steady_clock::now();
    shell.world.pulse();
    ui().layout();
    paint(false);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  void paint(bool full) {
    ui().windows()[shell.handles.window].full_repaint = full;
    ui().repaint_window(shell.handles.window, surface->canvas());
  }
  std::vector<NodeId> layers() { return ui().lookup_all(shell.handles.window_root, ".sale-layer"); }
  std::string seconds_chip() {
    const auto values = ui().lookup_all(shell.handles.top_bar->home_slot, ".sale-chip-value");
    return values.empty() ? std::string() : ui().text(values.back());
  }
};

SaleWorld* world = nullptr;

void window_repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), world->shell.handles.window);
    world->paint(true);
  }
}

// The frame whose countdown step changes the seconds chip; the frames
// between two ticks are run untimed.
void ticker_frame(benchmark::State& state) {
  if (world->seconds_chip().empty()) {
    state.SkipWithError("no strip on Home");
    return;
  }
  for (auto _ : state) {
    const std::string before = world->seconds_chip();
    double seconds = 0;
    for (int i = 0; i < 200 && world->seconds_chip() == before; ++i) seconds = world->frame();
    state.SetIterationTime(seconds);
  }
}

// Each frame of the page's entrance; a fresh sale id per page, so the
// seen-sales file lets every one open.
void page_entrance_frame(benchmark::State& state) {
  int opened = 0;
  double worst = 0;
  std::vector<NodeId> shown;
  const auto open = [&] {
    for (const NodeId layer : world->layers()) world->ui().destroy(layer);
    world->shell.settle_motion();
    sale::page(world->shell.app, world->ui(), catalog("bench-" + std::to_string(opened++)));
    world->shell.world.settle();
    shown = world->layers();
  };
  const auto entering = [&] {
    if (shown.empty()) return false;
    const NodeId card = world->ui().lookup_all(shown.front(), ".sale-card").front();
    const NodeId scrim = world->ui().children(shown.front()).at(0);
    // The card's rise ends with the paint that follows its last still picture.
    const dori_ui::node::Node* n = world->ui().node(card);
    return world->ui().node(scrim)->opacity < 1 || n->translate_y != 0 || n->still_picture;
  };
  open();
  if (shown.empty()) {
    state.SkipWithError("the page did not open");
    return;
  }
  int index = 0;
  double first = 0;
  double later = 0;
  for (auto _ : state) {
    if (!entering()) {
      open();
      index = 0;
    }
    const double seconds = world->frame();
    worst = std::max(worst, seconds * 1000);
    double& slot = index++ == 0 ? first : later;
    slot = std::max(slot, seconds * 1000);
    state.SetIterationTime(seconds);
  }
  for (const NodeId layer : world->layers()) world->ui().destroy(layer);
  world->shell.settle_motion();
  state.counters["pages"] = opened;
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_first_ms"] = first;
  state.counters["worst_later_ms"] = later;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    SaleWorld w;
    world = &w;
    benchmark::RegisterBenchmark("window_repaint", window_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ticker_frame", ticker_frame)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(60);
    benchmark::RegisterBenchmark("page_entrance_frame", page_entrance_frame)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(300);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("The strip's ticker frame against a full repaint of the window", "window_repaint",
                         "ticker_frame");
    reporter.print_ratio("A frame of the sale page's entrance against a full repaint of the window", "window_repaint",
                         "page_entrance_frame");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
