// The emote item page in the 1240 x 790 shell of the start tests, a
// signed-in player whose skin is cached, frames rendered as inside the
// window's event loop (on the render worker): one frame of the stage's 3-D figure
// performing the emote on the UI thread (the pose sampled, the frame handed
// to the render worker and the window repainted), the worker's CPU raster of
// that frame, and the page's build to its first frame, each against a full
// repaint of the same page; the stage's build with the 3-D figure against
// the flat figure alone; 100 openings and leavings in a row with the
// live nodes, animations, frame timers and resident memory before and
// after; and a frame pulse with the stage scrolled off screen against the
// same pulse without a stage, with the figure's frames counted.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/emote_stage.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "item_page_shell.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"
#include "start/emote_world.hpp"
#include "start/locker_open.hpp"

namespace {

namespace item_pages = dori_launcher::screens::store::item_pages;
namespace emotes = dori_core::data::emotes;
using dori_ui::node::NodeId;

constexpr int kOpenings = 100;

std::size_t frame_timers(dori_ui::ui::Ui& ui) {
  std::size_t n = 0;
  for (const auto& t : ui.frame_timers()) n += t.slot != dori_ui::anim::kTimerFree;
  return n;
}

struct PageWorld : dori_bench::ItemPageShell {
  const dori_bench::WindowLoopRendering loop_rendering;
  emotes::EmoteOffer emote;
  std::uint64_t now = 1'000'000'000;

  PageWorld() {
    (void)dori_launcher::testing::write_emote_files(shell.app->env().data_dir, shell.world.server, {});
    emote = *emotes::find(shell.app->env(), "wave");
    emote.in_store = true;
    const std::string png = dori_launcher::testing::skin_png();
    dori_launcher::screens::figure::Skin skin;
    skin.png = std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
    dori_launcher::screens::cosmetic_ui::set_cached_skin(shell.app->account()->uuid, skin);
  }
  std::shared_ptr<item_pages::EmoteStageState> stage_in(NodeId root) {
    for (const NodeId n : ui().lookup_all(root, "StackPane")) {
      if (auto s = ui().data_of<item_pages::EmoteStageState>(n)) return s;
    }
    return nullptr;
  }
  std::shared_ptr<dori_ui::skin3d::emote::EmoteViewerState> figure_in(NodeId root) {
    const auto stage = stage_in(root);
    return stage && stage->viewer ? ui().data_of<dori_ui::skin3d::emote::EmoteViewerState>(*stage->viewer) : nullptr;
  }
  // The page with the figure, built on a worker, performing on its stage.
  void open() {
    item_pages::show_emote(shell.app, ui(), emote);
    shell.settle_motion();
    shell.world.pulse_until([&] { return emotes::cached(emote) != nullptr && figure_in(shell.shown_page()); });
  }
  // A scrolling page whose stage, if any, stands below the visible part.
  NodeId scrolled_page(bool with_stage) {
    const NodeId spacer = ui().region();
    ui().set_pref_size(spacer, 400, 3000);
    const NodeId column = ui().vbox({spacer}, 0);
    if (with_stage) {
      ui().insert_child(column, dori_ui::ui::Ui::kEnd,
                        item_pages::emote_stage(ui(), shell.app->account(), emote, 420, 480));
    }
    const NodeId scroll = ui().scroll_pane(column);
    shell.app->set_content(ui(), scroll);
    shell.settle_motion();
    ui().layout();
    return column;
  }
};

PageWorld* world = nullptr;

void page_repaint(benchmark::State& state) {
  world->open();
  world->full_repaints(state);
}

// The page opened and the figure performing on its stage; none, with the
// benchmark skipped, when no figure came.
std::shared_ptr<dori_ui::skin3d::emote::EmoteViewerState> open_figure(benchmark::State& state) {
  world->open();
  auto figure = world->figure_in(world->shell.shown_page());
  if (!figure) state.SkipWithError("no 3-D figure on the stage");
  return figure;
}

// One 33 ms step of the performing figure, as the window's loop runs it:
// the worker's picture of the step before taken, the step's frame handed
// to the worker and the window's repaint.
void stage_frame(benchmark::State& state) {
  const auto figure = open_figure(state);
  if (!figure) return;
  std::size_t pictures = 0;
  for (auto _ : state) {
    world->await_worker_picture(state, *figure->handle.sub_scene);
    world->ui().run_posted_tasks();
    const bool started = dori_bench::started_picture(*figure->handle.sub_scene, [&] {
      world->now += 33'000'000;
      figure->frame(world->ui(), world->now);
      dori_ui::scene3d::view::render_pending(world->ui());
      world->paint(false);
    });
    if (started) ++pictures;
  }
  state.counters["figure_frames"] = static_cast<double>(figure->frames);
  state.counters["pictures"] = static_cast<double>(pictures);
}

// What the 3-D render worker does for one such frame: the scene prepared
// and rastered on the CPU at the stage's size.
void stage_raster(benchmark::State& state) {
  const auto figure = open_figure(state);
  if (!figure) return;
  for (auto _ : state) {
    world->now += 33'000'000;
    figure->frame(world->ui(), world->now);
    benchmark::DoNotOptimize(dori_bench::worker_raster(*figure->handle.sub_scene, 420, 480));
  }
}

// The page's build with the cached skin (the flat figure, the 3-D figure's
// scene and the card), the figure put in place, the layout and a paint.
void open_to_first_frame(benchmark::State& state) {
  world->open();
  for (auto _ : state) {
    item_pages::show_emote(world->shell.app, world->ui(), world->emote);
    world->ui().run_posted_tasks();
    world->ui().layout();
    world->paint(false);
  }
  world->shell.settle_motion();
}

// The stage alone built and freed: with the account, the 3-D figure from the
// cached skin put in place; without, the flat figure only.
void stage_build(benchmark::State& state, bool signed_in) {
  world->open();
  const item_pages::Account account = signed_in ? world->shell.app->account() : std::nullopt;
  for (auto _ : state) {
    const NodeId stage = item_pages::emote_stage(world->ui(), account, world->emote, 420, 480);
    world->ui().run_posted_tasks();
    world->ui().remove(stage);
  }
}

void openings_100(benchmark::State& state) {
  world->shell.app->navigate(world->ui(), "home");
  world->shell.settle_motion();
  const std::size_t timers_before = frame_timers(world->ui());
  world->openings(state, kOpenings, [] { item_pages::show_emote(world->shell.app, world->ui(), world->emote); });
  state.counters["frame_timers_before"] = static_cast<double>(timers_before);
  state.counters["frame_timers_after"] = static_cast<double>(frame_timers(world->ui()));
}

void pulse_without_stage(benchmark::State& state) {
  world->scrolled_page(false);
  for (auto _ : state) world->shell.world.pulse();
}

void pulse_with_stage_off_screen(benchmark::State& state) {
  const NodeId column = world->scrolled_page(true);
  const auto figure = world->figure_in(column);
  if (!figure) {
    state.SkipWithError("no 3-D figure on the stage");
    return;
  }
  const std::uint64_t frames = figure->frames;
  for (auto _ : state) world->shell.world.pulse();
  state.counters["figure_frames_off_screen"] = static_cast<double>(figure->frames - frames);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    PageWorld w;
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stage_frame", stage_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stage_raster", stage_raster)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_to_first_frame", open_to_first_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stage_build_3d", stage_build, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stage_build_flat", stage_build, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("openings_100", openings_100)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("pulse_without_stage", pulse_without_stage)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pulse_with_stage_off_screen", pulse_with_stage_off_screen)
        ->Unit(benchmark::kMicrosecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Emote page, a frame of the 3-D stage against a full repaint of the page", "page_repaint",
                         "stage_frame");
    reporter.print_ratio("Emote page, the render worker's raster of a stage frame against a full repaint of the page",
                         "page_repaint", "stage_raster");
    reporter.print_ratio("Emote page, open to the first frame against a full repaint of the page", "page_repaint",
                         "open_to_first_frame");
    reporter.print_ratio("Emote stage, built with the player's 3-D figure against the flat figure alone",
                         "stage_build_flat", "stage_build_3d");
    reporter.print_ratio("A frame pulse with an emote stage scrolled off screen against one without it",
                         "pulse_without_stage", "pulse_with_stage_off_screen");
    dori_launcher::screens::cosmetic_ui::forget_cached_skin();
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
