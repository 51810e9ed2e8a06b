// The Schematics tab over a folder of 500 schematic files (Sponge, Litematica
// and the launcher's own format, a gzip bomb among them, drawn last): the tab built up to
// its cards laid out, against a bare listing and stat of its three folders
// measured in the same run, before any preview has come; then every preview
// drawn on the preview workers, with the threads they used and the peak
// resident memory above what the process held before. A 96 x 96 x 96 grid
// drawn, against clearing the picture's buffer; and typing in the search,
// which draws nothing again (cache hits and renderings counted).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dori/core/files/dir_entries.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/profile/schem_preview/schem_preview.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "ratio_reporter.hpp"
#include "screens/instance/schematic_files.hpp"
#include "start/shell_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace schematics_tab = dori_launcher::screens::instance::schematics_tab;
namespace schem_preview = dori_launcher::screens::instance::schem_preview;
using dori_launcher::testing::Sponge;

constexpr int kFiles = 500;

// A terrain of 40 x 24 x 40: stone below a wavy grass line, a few trees.
Sponge terrain(int seed) {
  Sponge s;
  s.width = 40;
  s.height = 24;
  s.length = 40;
  s.palette = {{"minecraft:air", 0},        {"minecraft:stone", 1},      {"minecraft:dirt", 2},
               {"minecraft:grass_block", 3}, {"minecraft:oak_log", 4},    {"minecraft:oak_leaves", 5},
               {"minecraft:water", 6}};
  s.ids.assign(40 * 24 * 40, 0);
  std::mt19937 random(static_cast<unsigned>(seed));
  for (int x = 0; x < 40; ++x) {
    for (int z = 0; z < 40; ++z) {
      const int top = 8 + static_cast<int>(4 * std::sin((x + seed) / 6.0) + 3 * std::cos(z / 5.0));
      for (int y = 0; y <= top; ++y) s.ids[(y * 40 + z) * 40 + x] = y < top - 3 ? 1 : y < top ? 2 : 3;
      if (top < 8) s.ids[(8 * 40 + z) * 40 + x] = 6;
      if (random() % 97 == 0 && top + 6 < 24) {
        for (int y = top + 1; y < top + 5; ++y) s.ids[(y * 40 + z) * 40 + x] = 4;
        s.ids[((top + 5) * 40 + z) * 40 + x] = 5;
      }
    }
  }
  return s;
}

long status_kib(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::size_t threads_named(const std::string& name) {
  std::size_t count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

struct SchematicsWorld {
  dori_launcher::testing::BuiltShell shell;
  // The same 499 files in both; the first also holds the bomb.
  std::array<dori_core::instance::Instance, 2> profiles;
  std::array<fs::path, 3> folders;  // the first profile's

  SchematicsWorld() {
    std::vector<std::string> sponges;
    for (int i = 0; i < 8; ++i) sponges.push_back(dori::testsupport::gzip_bytes(dori_launcher::testing::sponge_v2(terrain(i))));
    dori_launcher::testing::Region region{"Main", 32, 16, 32, {"minecraft:air", "minecraft:quartz_block",
                                                               "minecraft:glass", "minecraft:gold_block"}, {}};
    std::vector<std::uint32_t> blocks(32 * 16 * 32);
    for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = (i * 7919) % 4;
    region.states = dori_launcher::testing::pack_states(blocks, 2);
    const std::string litematic = dori::testsupport::gzip_bytes(dori_launcher::testing::litematic({region}));
    dori_launcher::testing::Own own;
    own.x = 30;
    own.y = 12;
    own.z = 30;
    own.palette = {"minecraft:air", "minecraft:redstone_block", "minecraft:piston", "minecraft:observer"};
    for (int i = 0; i < 30 * 12 * 30; ++i) own.indices.push_back(static_cast<std::uint32_t>((i * 31) % 4));
    const std::string verezevev = dori::testsupport::gzip_bytes(dori_launcher::testing::verezevev(own));
    for (std::size_t p = 0; p < profiles.size(); ++p) {
      profiles[p] = dori_launcher::testing::survival_profile();
      profiles[p].id = p == 0 ? "survival" : "calm";
      shell.add_profile(profiles[p]);
      const fs::path dir = dori_core::instance::dir(shell.data_dir(), *profiles[p].id);
      const std::array<fs::path, 3> kinds = {dir / "schematics" / "dori", dir / "schematics",
                                             dir / "config" / "worldedit" / "schematics"};
      if (p == 0) folders = kinds;
      for (int i = 0; i < kFiles - 1; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 3) {
          case 0: dori::testsupport::write_file(kinds[2] / ("build " + n + ".schem"), sponges[i % sponges.size()]); break;
          case 1: dori::testsupport::write_file(kinds[1] / ("build " + n + ".litematic"), litematic); break;
          default: dori::testsupport::write_file(kinds[0] / ("build " + n + ".verezevev"), verezevev); break;
        }
      }
    }
    // The oldest file, so drawn last: its reading meets every other picture
    // already held.
    const fs::path bomb = folders[2] / "bomb.schem";
    dori_launcher::testing::write_bomb(bomb, 300);
    const struct timespec times[2] = {{1'000'000, 0}, {1'000'000, 0}};
    ::utimensat(AT_FDCWD, bomb.c_str(), times, 0);
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  // The tab built and shown, its folders listed on a worker and its cards
  // laid out; previews may still come.
  dori_ui::node::NodeId build(std::size_t profile = 0) {
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    const dori_ui::node::NodeId root = schematics_tab::build(ui(), profiles[profile], shell.handles.root);
    shell.app->set_content(ui(), root);
    listed(job);
    return root;
  }
  // Runs what the workers sent back until the listing started after `job`
  // is in, and lays the cards out.
  void listed(std::uint64_t job) {
    while (dori_launcher::widgets::completions::parked(job + 1)) {
      ui().run_posted_tasks();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ui().layout();
  }
  // The cards (each with its picture box; the Litematica banner has none).
  std::size_t cards(dori_ui::node::NodeId root) { return ui().lookup_all(root, ".schem-picture").size(); }
  std::size_t pictures(dori_ui::node::NodeId root) {
    std::size_t n = 0;
    for (const dori_ui::node::NodeId view : ui().lookup_all(root, "ImageView")) {
      const auto* data = ui().node(view)->kind.get<dori_ui::node::ImageViewData>();
      if (data && data->image) ++n;
    }
    return n;
  }
  // Runs what the workers sent back until every job started since `job` ended.
  void drain(std::uint64_t job) {
    while (dori_launcher::widgets::completions::waiting_after(job) > 0) {
      ui().run_posted_tasks();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
};

SchematicsWorld* world = nullptr;

void bare_listing(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    dori_core::files::DirEntries entries(std::vector<fs::path>(world->folders.begin(), world->folders.end()));
    while (const auto entry = entries.next()) {
      struct stat st{};
      if (::stat(entry->path().c_str(), &st) == 0) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
}

// The first build, its previews not yet drawn: then every one of them on
// the preview workers, the peak memory above the start and the threads;
// the folder with the bomb (argument 0) or without it (1).
void first_build_and_previews(benchmark::State& state) {
  const auto profile = static_cast<std::size_t>(state.range(0));
  const std::size_t files = profile == 0 ? kFiles : kFiles - 1;
  for (auto _ : state) {
    state.PauseTiming();
    const long before = status_kib("VmRSS");
    reset_peak();
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    const auto counts = schematics_tab::preview_counts();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const dori_ui::node::NodeId root = world->build(profile);
    const auto built = std::chrono::steady_clock::now();
    const std::size_t drawn_at_build = world->pictures(root);
    world->drain(job);
    const auto done = std::chrono::steady_clock::now();
    state.PauseTiming();
    if (world->cards(root) != files) state.SkipWithError("not every card was built");
    state.counters["cards"] = static_cast<double>(world->cards(root));
    state.counters["pictures_at_build"] = static_cast<double>(drawn_at_build);
    state.counters["cards_ms"] = std::chrono::duration<double, std::milli>(built - start).count();
    state.counters["previews_ms"] = std::chrono::duration<double, std::milli>(done - built).count();
    state.counters["renders"] = static_cast<double>(schematics_tab::preview_counts().renders - counts.renders);
    state.counters["pictures"] = static_cast<double>(world->pictures(root));
    state.counters["preview_threads"] = static_cast<double>(threads_named("dori-preview"));
    state.counters["peak_above_mib"] = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
    state.ResumeTiming();
  }
}

// A build once every preview is in the run's cache.
void cached_build(benchmark::State& state) {
  const std::uint64_t job = dori_launcher::widgets::completions::last_id();
  world->drain(job);
  for (auto _ : state) {
    const dori_ui::node::NodeId root = world->build();
    state.PauseTiming();
    if (world->cards(root) != kFiles) {
      state.SkipWithError("not every card was built");
      break;
    }
    world->ui().run_posted_tasks();
    state.ResumeTiming();
  }
}

// "build 1" typed one key at a time and cleared again, each pause past:
// every refresh builds the cards anew, and every preview is a cache hit.
void keystroke(benchmark::State& state) {
  const dori_ui::node::NodeId root = world->build();
  world->drain(0);
  const schematics_tab::TabPtr tab = world->ui().data_of<schematics_tab::TabState>(root);
  const auto before = schematics_tab::preview_counts();
  const std::string word = "build 1";
  std::size_t keys = 0;
  for (auto _ : state) {
    const std::size_t n = keys++ % (word.size() + 1);
    world->ui().set_input_text(tab->search, word.substr(0, n));
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    schematics_tab::refresh(world->ui(), tab);  // what the pause's end does
    world->listed(job);
  }
  const auto after = schematics_tab::preview_counts();
  state.counters["renders"] = static_cast<double>(after.renders - before.renders);
  state.counters["cache_hits"] = static_cast<double>(after.hits - before.hits);
}

schem_preview::PreviewGrid grid_96(bool solid) {
  schem_preview::PreviewGrid grid;
  grid.nx = grid.ny = grid.nz = 96;
  grid.cells.resize(96 * 96 * 96);
  const auto stone = schem_preview::block_look("minecraft:stone");
  const auto glass = schem_preview::block_look("minecraft:glass");
  for (std::size_t i = 0; i < grid.cells.size(); ++i) {
    grid.cells[i] = solid ? stone : (i % 7 == 0 ? glass : (i % 3 == 0 ? stone : schem_preview::BlockLook{}));
  }
  return grid;
}

void clear_buffer(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(schem_preview::kPictureWidth) *
                                         schem_preview::kPictureHeight * 4,
                                     0);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void render_solid_96(benchmark::State& state) {
  const auto grid = grid_96(true);
  for (auto _ : state) benchmark::DoNotOptimize(schem_preview::render_pixels(grid));
}

void render_sparse_96(benchmark::State& state) {
  const auto grid = grid_96(false);
  for (auto _ : state) benchmark::DoNotOptimize(schem_preview::render_pixels(grid));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    SchematicsWorld w;
    world = &w;
    benchmark::RegisterBenchmark("bare_listing", bare_listing)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_build_and_previews", first_build_and_previews)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Arg(1)
        ->Arg(0);
    benchmark::RegisterBenchmark("cached_build", cached_build)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("keystroke", keystroke)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("clear_buffer", clear_buffer)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("render_solid_96", render_solid_96)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render_sparse_96", render_sparse_96)->Unit(benchmark::kMillisecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("500 schematics, the cards built (previews cached) against a bare listing", "bare_listing",
                         "cached_build");
    reporter.print_ratio("500 schematics, one keystroke against a bare listing", "bare_listing", "keystroke");
    reporter.print_ratio("96 x 96 x 96 solid grid drawn against clearing its picture", "clear_buffer",
                         "render_solid_96");
    reporter.print_ratio("96 x 96 x 96 sparse grid drawn against clearing its picture", "clear_buffer",
                         "render_sparse_96");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
