// The wings item page in the 1240 x 790 shell of the start tests, a
// signed-in player whose skin is cached, frames rendered as inside the
// window's event loop: one frame of the stage on the UI thread (the figure
// with its flying wings stepped, its frame handed to the render worker, the
// window repainted) and the worker's CPU raster of a stage frame, each
// against a full repaint of the page in the same run; and the CPU time of
// a second of frames with the stage on screen and with it off screen.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cpu_second.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/wings_page.hpp"
#include "item_page_shell.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"
#include "start/locker_open.hpp"
#include "start/wing_fixture.hpp"

namespace {

namespace item_pages = dori_launcher::screens::store::item_pages;

struct PageWorld : dori_bench::ItemPageShell {
  const dori_bench::WindowLoopRendering loop_rendering;
  dori_core::data::wings::Wing wing;

  PageWorld() {
    shell.settle_motion();
    const auto [mesh, texture] = dori_launcher::testing::write_wing_files(shell.data_dir());
    dori_core::data::catalog::install(
        shell.app->env(),
        dori_core::Json{{"items",
                         {{{"id", "wings_plume"}, {"type", "wings"}, {"name", "Plume"}, {"style", "bat"},
                           {"price", 1200}, {"inStore", true}, {"files", {{"mesh", mesh}, {"texture", texture}}}}}}});
    wing = *dori_core::data::wings::find(shell.app->env(), "plume");
    const std::string png = dori_launcher::testing::skin_png();
    dori_launcher::screens::figure::Skin skin;
    skin.png = std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
    dori_launcher::screens::cosmetic_ui::set_cached_skin(shell.app->account()->uuid, skin);
  }
  std::shared_ptr<item_pages::WingsStage> stage_state() {
    for (const auto n : ui().lookup_all(shell.shown_page(), "StackPane")) {
      if (auto state = ui().data_of<item_pages::WingsStage>(n)) return state;
    }
    return nullptr;
  }
  // The page with the figure flying on its stage.
  void open() {
    item_pages::show_wings(shell.app, ui(), wing);
    shell.world.pulse_until([&] {
      const auto state = stage_state();
      return state && state->wings && state->wings->second->borrow()->wing.has_value();
    });
    shell.settle_motion();
    ui().layout();
  }
};

PageWorld* world = nullptr;

void page_repaint(benchmark::State& state) {
  world->open();
  world->full_repaints(state);
}

// One pulse of the shown page at the stage's own pace: the figure and its
// wings stepped and drawn, the window repainted; the frames that started a
// new picture counted.
void stage_frame(benchmark::State& state) {
  world->open();
  const auto stage = world->stage_state();
  if (!stage || !stage->wings) {
    state.SkipWithError("no wings on the stage");
    return;
  }
  dori_ui::scene3d::view::SubScene& sub = *stage->wings->first;
  std::size_t pictures = 0;
  for (auto _ : state) {
    world->await_viewer_pace(state, sub);
    if (dori_bench::started_picture(sub, [] { world->frame(); })) ++pictures;
  }
  state.counters["pictures"] = static_cast<double>(pictures);
}

// What the 3-D render worker does for one frame of the stage: its scene as
// it stands prepared and rastered on the CPU at the viewer's size.
void stage_raster(benchmark::State& state) {
  world->open();
  const auto stage = world->stage_state();
  if (!stage || !stage->viewer) {
    state.SkipWithError("no figure on the stage");
    return;
  }
  const auto [width, height] = dori_ui::scene3d::view::host_size(world->ui(), *stage->viewer);
  world->shell.settle_motion();
  for (auto _ : state) benchmark::DoNotOptimize(dori_bench::worker_raster(*stage->wings->first, width, height));
  state.counters["pixels"] = width * height;
}

// A second of 16 ms frames; the stage on screen, or hidden.
void cpu_per_second(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  world->open();
  const auto stage = world->stage_state();
  const auto viewer = stage && stage->viewer ? *stage->viewer : dori_ui::node::NodeId{};
  if (!shown) world->ui().set_visible(viewer, false);
  world->frame();
  double ms = 0;
  for (auto _ : state) ms = dori_bench::cpu_ms_in_one_second([] { world->frame(); });
  state.counters["cpu_ms_per_s"] = ms;
  const std::uint64_t tick = stage->wings->second->borrow()->last_tick.value_or(0);
  world->frame();
  state.counters["stage_stepped"] = stage->wings->second->borrow()->last_tick.value_or(0) != tick ? 1 : 0;
  world->ui().set_visible(viewer, true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    PageWorld w;
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    // At the stage's pace each frame waits its interval untimed: a count of
    // its own.
    benchmark::RegisterBenchmark("stage_frame", stage_frame)->Unit(benchmark::kMillisecond)->Iterations(200);
    benchmark::RegisterBenchmark("stage_raster", stage_raster)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cpu_per_second", cpu_per_second)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Wings page, a frame of the 3-D stage against a full repaint of the page", "page_repaint",
                         "stage_frame");
    reporter.print_ratio("Wings page, the render worker's raster of a stage frame against a full repaint of the page",
                         "page_repaint", "stage_raster");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
