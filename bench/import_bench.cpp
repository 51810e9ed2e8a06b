// Finding other launchers: a home with 50 Prism instances holding 5,000 mod
// jars, and their Flatpak twin, scanned with every source's content counted,
// against a bare recursive walk of the same home measured in the same run.
// And a DeVovu database whose write-ahead log holds 64 MiB of commits that
// were never checkpointed: opened and its profiles table read, against
// reading the two files whole, with the peak memory above what was resident
// before.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dori/core/data/client_import/counts.hpp"
#include "dori/core/data/client_import/scan.hpp"
#include "dori/core/data/sqlite_reader.hpp"
#include "dori/core/env.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/sqlite_db.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/unique_fd.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::write_file;

constexpr int kInstances = 50;
constexpr int kJarsPerInstance = 100;
constexpr std::uint64_t kWalBytes = 64ull << 20;
constexpr int kProfiles = 2000;

// A home with the Prism instances natively and in a Flatpak app's folder.
struct PrismHome {
  dori::testsupport::TempHome home;
  dori::testsupport::ScopedEnv data{"XDG_DATA_HOME", (home.path() / ".local/share").string()};
  dori::testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (home.path() / ".config").string()};
  dori_core::Env env;

  PrismHome() {
    env.data_dir = home.data_dir();
    const fs::path native = home.path() / ".local/share/PrismLauncher";
    for (int i = 0; i < kInstances; ++i) {
      const fs::path instance = native / "instances" / ("pack-" + std::to_string(i));
      write_file(instance / "instance.cfg", "InstanceType=OneSix\nname=Pack " + std::to_string(i) + "\n");
      write_file(instance / "mmc-pack.json", R"({"components":[{"uid":"net.minecraft","version":"1.21.1"},
        {"uid":"net.fabricmc.fabric-loader","version":"0.16.5"}]})");
      const fs::path game = instance / ".minecraft";
      write_file(game / "options.txt", "fov:70\n");
      fs::create_directories(game / "mods");
      for (int j = 0; j < kJarsPerInstance; ++j) {
        const std::string id = "mod" + std::to_string(j);
        dori::testsupport::write_zip(game / "mods" / (id + "-1.0+mc1.21.1.jar"),
                                     {{"fabric.mod.json", R"({"id":")" + id + R"("})"}, {"a/A.class", "class"}});
        write_file(game / "config" / (id + ".json"), "{}");
      }
      for (int p = 0; p < 3; ++p) write_file(game / "resourcepacks" / ("pack" + std::to_string(p) + ".zip"), "zip");
      dori::testsupport::write_level(game / "saves/World", {});
    }
    const fs::path twin = home.path() / ".var/app/org.prismlauncher.PrismLauncher/data/PrismLauncher";
    fs::create_directories(twin.parent_path());
    fs::copy(native, twin, fs::copy_options::recursive);
  }
};

PrismHome* prism = nullptr;

void bare_walk(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(prism->home.path()); it != fs::recursive_directory_iterator(); ++it) {
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
}

void scan_and_count(benchmark::State& state) {
  for (auto _ : state) {
    dori_core::data::client_import::detail::forget_counts();
    const auto sources = dori_core::data::client_import::scan(prism->env);
    if (sources.size() != 2 * kInstances) state.SkipWithError("not every instance was found");
    state.PauseTiming();
    std::size_t mods = 0;
    for (const auto& source : sources) mods += dori_core::data::client_import::count_mods(source, prism->env.data_dir);
    if (mods != 2u * kInstances * kJarsPerInstance) state.SkipWithError("not every jar was counted");
    state.ResumeTiming();
  }
  state.counters["sources"] = 2 * kInstances;
  state.counters["jars"] = 2 * kInstances * kJarsPerInstance;
}

// A DeVovu app.db whose log holds every commit since it was made.
struct LoggedDatabase {
  dori::testsupport::TempDir dir;
  fs::path db = dir / "copy/app.db";
  fs::path wal = dir / "copy/app.db-wal";

  LoggedDatabase() {
    dori::testsupport::SqliteDb live(dir / "live/app.db", true);
    live.exec("PRAGMA synchronous = OFF");
    live.exec(
        "CREATE TABLE profiles(id TEXT PRIMARY KEY, path TEXT, name TEXT, game_version TEXT, loader TEXT,"
        " selected_devovu_pack_id TEXT, notes TEXT)");
    live.exec("BEGIN");
    for (int i = 0; i < kProfiles; ++i) {
      const std::string n = std::to_string(i);
      live.run("INSERT INTO profiles VALUES (?, ?, ?, '1.21.4', 'fabric', 'devovu-prod', ?)",
               {"id-" + n, "Profile " + n, "Profile " + n, std::string(1000, 'a')});
    }
    live.exec("COMMIT");
    for (char round = 'b'; fs::file_size(dir / "live/app.db-wal") < kWalBytes; ++round) {
      live.run("UPDATE profiles SET notes = ?", {std::string(1000, round)});
    }
    live.snapshot(db);
  }
};

LoggedDatabase* logged = nullptr;

// The file's bytes read with read(2) into a buffer of its size.
std::string read_whole(const fs::path& path) {
  std::string bytes;
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st{};
  if (!fd || ::fstat(fd.get(), &st) != 0) return bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  return bytes;
}

void read_both_files(benchmark::State& state) {
  for (auto _ : state) {
    const std::string db = read_whole(logged->db);
    const std::string wal = read_whole(logged->wal);
    if (db.empty() || wal.empty()) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(db.data());
    benchmark::DoNotOptimize(wal.data());
  }
}

// Also reports the peak resident memory above what was resident before.
void open_and_scan(benchmark::State& state) {
  dori_bench::PeakAbove peak;
  for (auto _ : state) {
    state.PauseTiming();
    peak.start();
    state.ResumeTiming();
    {
      auto db = dori_core::data::sqlite_reader::Db::open(logged->db);
      if (!db) {
        state.SkipWithError(db.error().text().c_str());
        break;
      }
      auto rows = db->scan_table("profiles");
      if (!rows || rows->size() != kProfiles) state.SkipWithError("the profiles were not read");
      benchmark::DoNotOptimize(rows);
      state.PauseTiming();
      peak.stop();
    }
    state.ResumeTiming();
  }
  state.counters["peak_above_kib"] = peak.kib();
  state.counters["wal_MiB"] = static_cast<double>(fs::file_size(logged->wal)) / (1 << 20);
  state.counters["db_MiB"] = static_cast<double>(fs::file_size(logged->db)) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    LoggedDatabase database;
    logged = &database;
    PrismHome home;
    prism = &home;
    // The scan counts on threads of its own: CPU time of the whole process.
    benchmark::RegisterBenchmark("bare_walk", bare_walk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("scan_and_count", scan_and_count)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("read_both_files", read_both_files)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_and_scan", open_and_scan)->Unit(benchmark::kMillisecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("100 Prism instances (50 and their Flatpak twin), 10,000 jars: scan with counting against a bare walk",
                         "bare_walk", "scan_and_count");
    reporter.print_ratio("A 64 MiB write-ahead log: opening and reading profiles against reading the files",
                         "read_both_files", "open_and_scan");
    prism = nullptr;
    logged = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
