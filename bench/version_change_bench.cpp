// A version change's copy of a profile with 200 mods, a config folder and a
// 50 MB world: the worker's folder copy (no link followed, each file
// through a new file beside its name) against a plain recursive copy of
// the same tree.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dori/launcher/screens/settings/version_migration.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;

// 200 jars of 40 KiB, 30 config files and a world of 50 regions of 1 MiB.
const fs::path& tree() {
  static dori::testsupport::TempDir dir;
  static const bool made = [] {
    const std::string jar(40 * 1024, 'j');
    const std::string region(1024 * 1024, 'r');
    for (int i = 0; i < 200; ++i) dori::testsupport::write_file(dir.path() / "mods" / ("mod-" + std::to_string(i) + ".jar"), jar);
    for (int i = 0; i < 30; ++i) dori::testsupport::write_file(dir.path() / "config" / ("c" + std::to_string(i) + ".toml"), "a = 1\n");
    for (int i = 0; i < 50; ++i) {
      dori::testsupport::write_file(dir.path() / "saves" / "World" / "region" / ("r." + std::to_string(i) + ".mca"), region);
    }
    return true;
  }();
  (void)made;
  return dir.path();
}

void plain_recursive_copy(benchmark::State& state) {
  const fs::path& from = tree();
  for (auto _ : state) {
    dori::testsupport::TempDir to;
    fs::copy(from, to.path() / "copy", fs::copy_options::recursive);
  }
}
BENCHMARK(plain_recursive_copy)->Unit(benchmark::kMillisecond)->UseRealTime();

void worker_copy_dir(benchmark::State& state) {
  const fs::path& from = tree();
  for (auto _ : state) {
    dori::testsupport::TempDir to;
    const dori::Status copied = dori_launcher::screens::version_migration::copy_dir(from, to.path() / "copy");
    if (!copied) state.SkipWithError(copied.error().text().c_str());
  }
}
BENCHMARK(worker_copy_dir)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"a profile with 200 mods and a 50 MB world copied", "plain_recursive_copy", "worker_copy_dir"}});
}
