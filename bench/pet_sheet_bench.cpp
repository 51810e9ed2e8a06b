// Pet sprite sheets in the 1240 x 790 shell of the start tests: one second
// of frames with 50 pets playing against the same second with the 50
// stopped; the threads of the process while a grid of 100 pet pictures
// loads its stills and sheets from the cosmetics files (the first pictures
// of the run); and one second of the event loop's own frames once every pet
// has left the window, against the same second before any pet came.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cpu_second.hpp"
#include "item_page_shell.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/node.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"

namespace {

namespace art = dori_launcher::screens::store::art;
namespace pets = dori_core::data::pets;

constexpr int kPlaying = 50;
constexpr int kGrid = 100;

std::size_t process_threads() {
  std::size_t n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir)) n += e->d_name[0] != '.' ? 1 : 0;
    closedir(dir);
  }
  return n;
}

std::string sheet_png(int frame, std::uint32_t colour) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(8 * frame * 6 * frame), 0xFF000000u | colour);
  const auto png = dori_canvas::codec::encode_png(8 * frame, 6 * frame, pixels);
  return std::string(png->begin(), png->end());
}

struct SheetWorld {
  dori_bench::ItemPageShell page;
  dori_launcher::testing::BuiltShell& shell = page.shell;
  std::vector<pets::Pet> pets;

  SheetWorld() {
    const auto files = shell.data_dir() / "cache" / "cosmetics" / "files";
    for (int i = 0; i < kGrid; ++i) {
      char id[65];
      std::snprintf(id, sizeof id, "%064x", i * 2 + 1);
      char still[65];
      std::snprintf(still, sizeof still, "%064x", i * 2 + 2);
      dori::testsupport::write_file(files / id, sheet_png(16, 0x203040u + static_cast<std::uint32_t>(i)));
      dori::testsupport::write_file(files / still, sheet_png(8, 0x405060u));
      pets::Pet p;
      p.key = "pet" + std::to_string(i);
      p.id = "pet_" + p.key;
      p.sheet = id;
      p.preview = still;
      pets.push_back(p);
    }
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  // A grid of the first `count` pets at 100 px, shown in the content area.
  std::vector<art::PetSheet> grid(int count, bool play) {
    std::vector<art::PetSheet> sheets;
    std::vector<dori_ui::node::NodeId> views;
    for (int i = 0; i < count; ++i) {
      sheets.push_back(art::pet_picture(ui(), pets[static_cast<std::size_t>(i)], 100, play));
      views.push_back(sheets.back().view);
    }
    const dori_ui::node::NodeId pane = ui().flow_pane(views, 4, 4);
    shell.app->set_content(ui(), pane);
    return sheets;
  }
  bool all_playing(const std::vector<art::PetSheet>& sheets) {
    return std::ranges::all_of(sheets, [&](const art::PetSheet& s) {
      const auto* n = ui().node(s.view);
      const auto* image = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
      return image && image->viewport.has_value();
    });
  }
};

SheetWorld* world = nullptr;

// Seconds of the event loop at rest on an empty content area: a frame only
// when the last one asked for the next, at the time it asked for.
void idle_second(benchmark::State& state) {
  world->shell.app->set_content(world->ui(), world->ui().stack_pane({}));
  world->shell.settle_motion();
  world->page.idle_second(state);
}

void idle_second_with_every_pet_gone(benchmark::State& state) {
  const auto sheets = world->grid(kPlaying, true);
  world->shell.world.pulse_until([&] { return world->all_playing(sheets); });
  idle_second(state);
}

void second_of_50_stopped(benchmark::State& state) {
  art::forget_cached_sheets();
  const auto sheets = world->grid(kPlaying, false);
  world->shell.settle_motion();
  double ms = 0;
  for (auto _ : state) ms = dori_bench::cpu_ms_in_one_second([] { world->page.frame(); });
  state.counters["cpu_ms_per_s"] = ms;
}

void second_of_50_playing(benchmark::State& state) {
  const auto sheets = world->grid(kPlaying, true);
  world->shell.world.pulse_until([&] { return world->all_playing(sheets); });
  double ms = 0;
  for (auto _ : state) ms = dori_bench::cpu_ms_in_one_second([] { world->page.frame(); });
  state.counters["cpu_ms_per_s"] = ms;
  state.counters["playing"] = world->all_playing(sheets) ? kPlaying : 0;
}

void grid_of_100_loading(benchmark::State& state) {
  std::size_t before = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    art::forget_cached_sheets();
    before = process_threads();
    peak = before;
    const auto sheets = world->grid(kGrid, true);
    world->shell.world.pulse_until([&] {
      peak = std::max(peak, process_threads());
      return world->all_playing(sheets);
    });
  }
  state.counters["threads_before"] = static_cast<double>(before);
  state.counters["threads_peak"] = static_cast<double>(peak);
  state.counters["threads_added"] = static_cast<double>(peak - before);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    SheetWorld w;
    world = &w;
    // Before any picture has started the picture workers.
    benchmark::RegisterBenchmark("idle_second_before_any_pet", idle_second)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("grid_of_100_loading", grid_of_100_loading)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("second_of_50_stopped", second_of_50_stopped)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("second_of_50_playing", second_of_50_playing)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("idle_second_with_every_pet_gone", idle_second_with_every_pet_gone)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("A second of frames, 50 pets playing against 50 stopped", "second_of_50_stopped",
                         "second_of_50_playing");
    reporter.print_ratio("A second of the loop, every pet gone against before any came", "idle_second_before_any_pet",
                         "idle_second_with_every_pet_gone");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
