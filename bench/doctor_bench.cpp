// Diagnosing a crashed profile with 200 mod jars and a 5 MB latest.log: the
// log's tail read in bounded slices, the inventory, the crash rules and the
// learned rules, the per-mod-file checks with fitting versions, the history
// and the assembly; against a bare stat of the profile's files and one plain
// read of the same tail. Warm runs find the jars' metadata in the per-jar
// cache, as a running launcher does; cold runs see every jar under a new
// name. The bytes read per run are reported.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bytes_read.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/doctor/checks/mod_files.hpp"
#include "dori/doctor/compat/fitting.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/analyze.hpp"
#include "dori/doctor/crash_analyzer/learned.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using dori_bench::bytes_read;
using dori_core::Json;

// Builds one set of jars and one log, hands them out as profiles through hard links, and times the
// same diagnosis on a profile seen before and on a new one each round. main owns the fixture and
// publishes it through a global pointer that the benchmark functions read, so it must be set
// before the benchmarks run. Around each diagnosis the growth of bytes_read() is added to a total,
// which is reported per iteration. A diagnosis returns its number of issues, and zero marks the
// benchmark as failed. The closing ratios set both kinds of diagnosis against the stat-and-read
// run.
constexpr int kMods = 200;
// Decimal megabytes, which is why main divides by 1000 twice to print 5. crash_log stops adding
// ordinary lines at this size, so the finished log is slightly larger.
constexpr std::size_t kLogBytes = 5 * 1000 * 1000;

// The figures are constants, so the context is given the same memory on whatever machine runs the
// benchmark.
class BenchMemory final : public dori_doctor::System {
 public:
  Memory total_memory_mb() const override { return {16384, -1}; }
};

class NoService final : public dori_doctor::ServiceAddress {
 public:
  Address address() const override { return {}; }
};

std::string mod_jar_meta(int i) {
  Json meta = {{"schemaVersion", 1},
               {"id", "bench_mod_" + std::to_string(i)},
               {"version", "1." + std::to_string(i) + ".0"},
               {"name", "Bench Mod " + std::to_string(i)},
               {"depends", {{"fabricloader", ">=0.15"}, {"minecraft", "~1.21.4"}, {"java", ">=21"}}},
               {"mixins", {"bench_mod_" + std::to_string(i) + ".mixins.json"}}};
  // Chains the mods: mod 0 has no such entry, mod 42 needs bench_mod_41. That makes 199 relations
  // between jars, all of them met because a profile holds every jar.
  if (i > 0) meta["depends"]["bench_mod_" + std::to_string(i - 1)] = "*";
  return meta.dump();
}

// Thousands of ordinary log lines with warnings and their traces, ending in
// a crash with a mixin failure and a trace through the mods.
std::string crash_log() {
  std::string log;
  // The loop tests the size only before a round, so its last lines can run past kLogBytes. The
  // spare 4096 bytes take that overshoot and the crash text below, so the string need not grow
  // again.
  log.reserve(kLogBytes + 4096);
  for (int line = 0; log.size() < kLogBytes; ++line) {
    log += "[12:" + std::to_string(10 + line % 50) + ":00] [Render thread/INFO]: Loaded chunk " + std::to_string(line) +
           " of region r." + std::to_string(line % 31) + " in 3 ms, 128 entities, 64 blocks\n";
    if (line % 2000 == 0) {
      log += "[12:00:00] [Worker-Main-3/WARN]: Missing texture bench_mod_" + std::to_string(line % kMods) +
             ":item/thing\njava.io.FileNotFoundException: bench_mod_" + std::to_string(line % kMods) +
             ":textures/item/thing.png\n\tat net.minecraft.class_3300.method_14486(class_3300.java:12)\n";
    }
  }
  // This text must keep matching the fixture. bench_mod_42 and its mixin file name are what
  // mod_jar_meta(42) declares, and com.bench.mod17.feature is a package whose folder is in jar 17.
  // The frame with handler$zza000$bench_mod_42$render is what learned rule "b" matches, while rule
  // "a" finds its text nowhere in the log. It has to come last, since the plain read, for one,
  // takes only the end of the file.
  log +=
      "[12:59:58] [Render thread/WARN]: Mixin [bench_mod_42.mixins.json:RenderMixin from mod bench_mod_42] from "
      "phase [DEFAULT] in config [bench_mod_42.mixins.json] FAILED during APPLY\n"
      "[12:59:59] [Render thread/ERROR]: Reported exception thrown!\n"
      "java.lang.NullPointerException: Cannot invoke \"net.minecraft.class_1297.method_5829()\" because value is null\n"
      "\tat net.minecraft.class_761.handler$zza000$bench_mod_42$render(class_761.java:1204)\n"
      "\tat net.minecraft.class_761.method_22710(class_761.java:1100)\n"
      "\tat com.bench.mod17.feature.Renderer.draw(Renderer.java:55)\n"
      "\tat net.minecraft.client.main.Main.main(Main.java:239)\n";
  return log;
}

struct Fixture {
  dori::testsupport::TempDir dir;
  dori_core::Env env;
  dori_doctor::Context context;
  std::vector<fs::path> jars;
  fs::path log;
  int rounds = 0;

  // The paths in env are set before make_context is given it. The jars and the log are written
  // once into "source", outside any profile, and profile() later links to them.
  Fixture() {
    env.data_dir = dir / "data";
    env.game_data_dir = dir / "data";
    env.resources_dir = dir / "resources";
    context = dori_doctor::make_context(env, std::make_shared<BenchMemory>(), dori_doctor::modrinth_catalogue(),
                                        std::make_shared<NoService>());
    const fs::path source = dir / "source";
    fs::create_directories(source);
    for (int i = 0; i < kMods; ++i) {
      std::vector<dori::testsupport::ZipMember> members = {{"fabric.mod.json", mod_jar_meta(i)}};
      for (int c = 0; c < 24; ++c) {
        // Each jar gets 24 class entries of 512 bytes, filled with 'a' for C0 up to 'x' for C23.
        // The folder carries the mod's number, so no two jars share a package. The contents are
        // filler, not real class files.
        members.push_back({"com/bench/mod" + std::to_string(i) + "/feature/C" + std::to_string(c) + ".class",
                           std::string(512, static_cast<char>('a' + c))});
      }
      jars.push_back(source / ("bench-mod-" + std::to_string(i) + ".jar"));
      dori::testsupport::write_zip(jars.back(), members);
    }
    log = source / "latest.log";
    dori::testsupport::write_file(log, crash_log());
    // A few learned rules, fresh, so that no refresh is due.
    dori::testsupport::write_file(
        env.data_dir / "cache" / "doctor-rules.json",
        R"([{"id": "a", "pattern": "Couldn't compile pipeline", "actions": [{"op": "graphics", "value": "opengl"}]},
                                      {"id": "b", "pattern": "(?i)handler\\$\\w+\\$bench_mod_\\d+\\$render", "actions": [{"op": "shaders-off"}]}])");
  }

  // A profile whose folder holds the jars and the log under new names.
  dori_core::instance::Instance profile(const std::string& id) {
    const fs::path folder = env.data_dir / "instances" / id;
    // An id that was used before gets its existing folder back untouched. doctor_warm and
    // stat_and_tail rely on this to share "warm", whichever of them runs first.
    if (!fs::exists(folder)) {
      fs::create_directories(folder / "mods");
      fs::create_directories(folder / "logs");
      // A link gives the jar a new path without copying its bytes, which keeps 200 jars per cold
      // round cheap. It needs source and profile on one file system, which holds as both lie under
      // dir. All profiles share the same underlying files, so writing to a jar or log in place
      // would change it for every profile.
      for (const fs::path& jar : jars) fs::create_hard_link(jar, folder / "mods" / jar.filename());
      fs::create_hard_link(log, folder / "logs" / "latest.log");
    }
    dori_core::instance::Instance out;
    out.id = id;
    out.mc_version = "1.21.4";
    return out;
  }
};

Fixture* fixture = nullptr;

// What the crash report page does with a crashed profile.
std::size_t diagnose_crash(const dori_doctor::Context& context, const dori_core::instance::Instance& profile) {
  // The id is dereferenced unchecked here and below, so the profile must have one, as those from
  // profile() do.
  const fs::path folder = context.data_dir() / "instances" / *profile.id;
  const auto log = dori_doctor::crash_analyzer::read_crash_text(folder / "logs" / "latest.log");
  auto inv = dori_doctor::inventory(*context.env, profile);
  // Without an inventory the rest cannot run. The 0 returned reads as "no issues found" to the
  // callers, which report it as an error.
  if (!inv) return 0;
  auto analysis = dori_doctor::crash_analyzer::analyze(context, *inv, std::nullopt, log);
  // This has to follow analyze, because it takes the signature found there. Learned issues come
  // first in the list and the analyzer's own are moved in behind them. The loop empties only the
  // issues, so signature and cause are still intact for assemble.
  auto crash = dori_doctor::crash_analyzer::learned_issues(context, *inv, analysis.signature, log);
  for (auto& issue : analysis.issues) crash.push_back(std::move(issue));
  auto checks = dori_doctor::compat::resolve_relations(context, *inv, dori_doctor::checks::mod_files(context, *inv));
  const auto history = dori_doctor::history::load(context, *profile.id);
  const auto d = dori_doctor::diagnosis::assemble(history, std::move(checks), analysis.signature, analysis.cause,
                                                  std::move(crash));
  return d.issues.size();
}

void report(benchmark::State& state, std::uint64_t read) {
  // Turns the total into MiB per iteration: 20971520 bytes over 10 iterations give 2. The lower
  // bound of 1 avoids a division by zero when no iteration was run.
  state.counters["MiB read"] = static_cast<double>(read) / (1024.0 * 1024.0) /
                               static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void doctor_warm(benchmark::State& state) {
  const auto profile = fixture->profile("warm");
  // Runs before the loop, so neither its time nor its bytes are counted.
  diagnose_crash(fixture->context, profile);  // fills the per-jar cache
  std::uint64_t read = 0;
  for (auto _ : state) {
    const std::uint64_t before = bytes_read();
    if (diagnose_crash(fixture->context, profile) == 0) state.SkipWithError("no issues found");
    read += bytes_read() - before;
  }
  report(state, read);
}

void doctor_cold(benchmark::State& state) {
  std::uint64_t read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The counter lives in the fixture because the library may call this function several times
    // while it settles the iteration count. A local one would start over at "cold-1", whose folder
    // already exists, and the run would no longer be cold. Old cold folders are not removed
    // between rounds, so links pile up in the temporary directory.
    const auto profile = fixture->profile("cold-" + std::to_string(++fixture->rounds));
    // Taken after the profile is made, so that linking the jars counts neither as time nor as
    // bytes read.
    const std::uint64_t before = bytes_read();
    state.ResumeTiming();
    if (diagnose_crash(fixture->context, profile) == 0) state.SkipWithError("no issues found");
    state.PauseTiming();
    read += bytes_read() - before;
    state.ResumeTiming();
  }
  report(state, read);
}

// A stat of every file the doctor looks at and one plain read of the tail.
void stat_and_tail(benchmark::State& state) {
  const auto profile = fixture->profile("warm");
  const fs::path folder = fixture->env.data_dir / "instances" / *profile.id;
  std::uint64_t read = 0;
  for (auto _ : state) {
    const std::uint64_t before = bytes_read();
    struct stat st {};
    for (const auto& entry : fs::directory_iterator(folder / "mods")) ::stat(entry.path().c_str(), &st);
    const fs::path log = folder / "logs" / "latest.log";
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ::fstat(fd, &st);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Reads at most the limit, ending at the end of the file. With a size of 100 and a limit of 30
    // the read starts at 70; a log shorter than the limit is read whole from 0.
    const std::uint64_t want = std::min<std::uint64_t>(size, dori_doctor::crash_analyzer::kCrashTextLimit);
    std::string tail(want, '\0');
    benchmark::DoNotOptimize(::pread(fd, tail.data(), want, static_cast<off_t>(size - want)));
    ::close(fd);
    read += bytes_read() - before;
  }
  report(state, read);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("writing %d mod jars and a %zu MB log...\n", kMods, kLogBytes / 1000 / 1000);
  // Flushed so that the message shows before the slow building of the fixture starts.
  std::fflush(stdout);
  Fixture f;
  fixture = &f;
  // Wall-clock time is used because waiting for files would be missing from CPU time.
  benchmark::RegisterBenchmark("stat_and_tail", stat_and_tail)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("doctor_warm", doctor_warm)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("doctor_cold", doctor_cold)->UseRealTime()->Unit(benchmark::kMillisecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("crashed profile, warm", "stat_and_tail", "doctor_warm");
  reporter.print_ratio("crashed profile, cold", "stat_and_tail", "doctor_cold");
  // Cleared while f is still alive, so the pointer never outlasts the fixture.
  fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
