// The Worlds tab over 50 worlds (level.dat files the size the game writes,
// with game rules, world generation settings and a player inventory; half
// with an icon): the tab built up to its cards laid out, its worlds read on a
// worker, against a bare listing of the saves folder measured in the same
// run; one keystroke of its search, which filters the worlds already read and
// parses no NBT. And a 200 MB world zip imported into a saves folder, against
// copying the zip file itself, with the import's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dori/core/files/dir_entries.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/nbt.hpp"
#include "dori/core/world/importer.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace worlds_tab = dori_launcher::screens::instance::worlds_tab;
using dori::testsupport::NbtWriter;

constexpr int kWorlds = 50;
constexpr int kRegionFiles = 190;       // 1 MiB each, as incompressible as the game's
constexpr int kCompressibleMiB = 10;    // data files that deflate well

// A level.dat of a played world: about 400 tags.
std::string level_dat(int i) {
  NbtWriter nbt;
  nbt.compound("Data");
  nbt.string("LevelName", "World number " + std::to_string(i));
  nbt.int_("GameType", i % 4).byte("hardcore", i % 7 == 0).long_("LastPlayed", 1'700'000'000'000 + i * 3'600'000ll);
  nbt.long_("Time", 123456).long_("DayTime", 6000).int_("SpawnX", 10).int_("SpawnY", 64).int_("SpawnZ", -20);
  nbt.compound("GameRules");
  for (int r = 0; r < 50; ++r) nbt.string("rule" + std::to_string(r), r % 2 ? "true" : "false");
  nbt.end();
  nbt.compound("WorldGenSettings").long_("seed", 987654321).byte("generate_features", 1).compound("dimensions");
  for (const char* dimension : {"minecraft:overworld", "minecraft:the_nether", "minecraft:the_end"}) {
    nbt.compound(dimension).string("type", dimension).compound("generator").string("type", "minecraft:noise");
    nbt.string("settings", dimension).compound("biome_source").string("type", "minecraft:multi_noise").end();
    nbt.end().end();
  }
  nbt.end().end();
  nbt.compound("Player").string("Dimension", "minecraft:overworld").float_("Health", 20.0f);
  nbt.list("Pos", dori_core::nbt::kDouble, 3).be(0, 8).be(0, 8).be(0, 8);
  nbt.list("Inventory", dori_core::nbt::kCompound, 36);
  for (int s = 0; s < 36; ++s) {
    nbt.string("id", "minecraft:stone").byte("Count", 64).byte("Slot", static_cast<std::int8_t>(s));
    nbt.compound("tag").int_("Damage", 0).end();
    nbt.end();
  }
  nbt.end();
  nbt.end().end();
  return nbt.bytes();
}

struct WorldsWorld {
  dori_launcher::testing::BuiltShell shell;
  fs::path saves;

  WorldsWorld() {
    shell.add_profile(dori_launcher::testing::survival_profile());
    saves = dori_core::instance::saves_dir(shell.data_dir(), "survival");
    const auto icon = dori_launcher::res::asset_bytes("icons/diamond.png");
    for (int i = 0; i < kWorlds; ++i) {
      const fs::path world = saves / ("world-" + std::to_string(i));
      dori::testsupport::write_gzip(world / "level.dat", level_dat(i));
      if (i % 2 == 0 && icon) {
        dori::testsupport::write_file(world / "icon.png",
                                      std::string(reinterpret_cast<const char*>(icon->data()), icon->size()));
      }
    }
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  std::size_t cards(dori_ui::node::NodeId root) { return ui().lookup_all(root, ".mod-card").size(); }
  // Runs what the workers sent back, as the loop does between frames (the
  // icons' pictures, once decoded, enter the picture cache).
  void settle() {
    shell.world.settle();
    ui().run_posted_tasks();
  }

  // The tab built and shown, its worlds read and its cards laid out.
  dori_ui::node::NodeId build() {
    const dori_ui::node::NodeId root = worlds_tab::build(ui(), dori_launcher::testing::survival_profile());
    shell.app->set_content(ui(), root);
    const std::uint64_t read = dori_launcher::widgets::completions::last_id();
    while (dori_launcher::widgets::completions::parked(read)) ui().run_posted_tasks();
    ui().layout();
    return root;
  }
};

WorldsWorld* world = nullptr;

void bare_listing(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    dori_core::files::DirEntries entries(world->saves);
    while (entries.next()) ++n;
    benchmark::DoNotOptimize(n);
  }
}

void read_summaries(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(dori_core::world::importer::list_worlds(world->saves));
}

void tab_build(benchmark::State& state) {
  world->settle();
  for (auto _ : state) {
    const dori_ui::node::NodeId root = world->build();
    state.PauseTiming();
    if (world->cards(root) != kWorlds) state.SkipWithError("not every card was built");
    world->settle();
    state.ResumeTiming();
  }
}

// "world 1", typed one key at a time and cleared again: each keystroke
// filters and rebuilds the cards and lays them out; reads counts the reads
// of the saves folder the typing started (none: no NBT is parsed).
void keystroke(benchmark::State& state) {
  const dori_ui::node::NodeId root = world->build();
  world->settle();
  const worlds_tab::WorldsTabPtr tab = world->ui().data_of<worlds_tab::WorldsTab>(root);
  const std::uint64_t reads_before = tab->reads;
  const std::string word = "world 1";
  std::size_t keys = 0;
  using Clock = std::chrono::steady_clock;
  Clock::duration filtering{};
  for (auto _ : state) {
    const std::size_t n = keys++ % (word.size() + 1);
    const auto start = Clock::now();
    world->ui().set_input_text(tab->search_field, word.substr(0, n));
    filtering += Clock::now() - start;
    world->ui().layout();
    state.PauseTiming();
    world->ui().run_posted_tasks();
    state.ResumeTiming();
  }
  state.counters["reads"] = static_cast<double>(tab->reads - reads_before);
  state.counters["cards_ms"] =
      benchmark::Counter(std::chrono::duration<double, std::milli>(filtering).count(), benchmark::Counter::kAvgIterations);
}

struct ZipWorld {
  dori::testsupport::TempDir dir;
  fs::path zip = dir / "Big World.zip";
  fs::path saves = dir / "saves";

  ZipWorld() {
    std::mt19937_64 random(7);
    std::vector<dori::testsupport::ZipMember> members;
    members.push_back({"Big World/level.dat", dori::testsupport::gzip_bytes(level_dat(0))});
    for (int i = 0; i < kRegionFiles; ++i) {
      std::string bytes(1u << 20, '\0');
      for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const std::uint64_t v = random();
        std::memcpy(bytes.data() + at, &v, 8);
      }
      members.push_back({"Big World/region/r." + std::to_string(i % 14) + "." + std::to_string(i / 14) + ".mca",
                         std::move(bytes), 0, true});
    }
    for (int i = 0; i < kCompressibleMiB; ++i) {
      members.push_back({"Big World/data/map_" + std::to_string(i) + ".dat", std::string(1u << 20, 'm')});
    }
    dori::testsupport::write_zip(zip, members);
  }
};

ZipWorld* zip_world = nullptr;

void copy_zip_file(benchmark::State& state) {
  for (auto _ : state) {
    fs::copy_file(zip_world->zip, zip_world->dir / "copy.zip", fs::copy_options::overwrite_existing);
    state.PauseTiming();
    fs::remove(zip_world->dir / "copy.zip");
    state.ResumeTiming();
  }
}

// Also reports the peak resident memory during the import above the memory
// held before it.
void zip_import(benchmark::State& state) {
  dori_bench::PeakAbove peak;
  for (auto _ : state) {
    state.PauseTiming();
    peak.start();
    state.ResumeTiming();
    const auto imported = dori_core::world::importer::import_world(zip_world->saves, zip_world->zip);
    state.PauseTiming();
    if (!imported) state.SkipWithError(imported.error().text().c_str());
    peak.stop();
    fs::remove_all(zip_world->saves);
    state.ResumeTiming();
  }
  state.counters["peak_above_kib"] = peak.kib();
  state.counters["MB"] = static_cast<double>(fs::file_size(zip_world->zip)) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    ZipWorld zips;
    zip_world = &zips;
    WorldsWorld w;
    world = &w;
    benchmark::RegisterBenchmark("bare_listing", bare_listing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("read_summaries", read_summaries)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("tab_build", tab_build)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("keystroke", keystroke)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("copy_zip_file", copy_zip_file)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("zip_import", zip_import)->Unit(benchmark::kMillisecond)->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("50 worlds, the tab built against a bare listing", "bare_listing", "tab_build");
    reporter.print_ratio("50 worlds, their summaries read against a bare listing", "bare_listing", "read_summaries");
    reporter.print_ratio("50 worlds, one keystroke against a bare listing", "bare_listing", "keystroke");
    reporter.print_ratio("200 MB world zip, imported against copying the zip", "copy_zip_file", "zip_import");
    world = nullptr;
    zip_world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
