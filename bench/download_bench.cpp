// 2,000 small objects from a loopback server through the verified download:
// the download workers against one thread, in objects per second. Once as
// fast as the loopback answers, once with 5 ms of server latency per object
// as a stand-in for a real network.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;
namespace download = dori_core::download;

// Serves generated objects from an in-process server and times how long it takes to fetch and
// check all of them, first shared among workers and then one after another. Both ways go through
// the same fetch function and start from the same cleared state, so they differ only in how the
// objects are scheduled. The fixture is built once in main and reached through a global pointer.
// One iteration is a whole round of kObjects, and the rates are worked out from that.
constexpr std::size_t kObjects = 2000;
constexpr std::size_t kObjectBytes = 2048;
constexpr std::chrono::milliseconds kLatency{5};

struct Object {
  std::string name;
  fs::path path;
  std::string sha1;
};

struct Fixture {
  dori::testsupport::TempDir dir;
  // A server thread per download worker, so that the figures are the
  // client's own: a delayed reply holds its thread.
  dori::testsupport::FixtureServer server{download::worker_count(kObjects)};
  dori_core::Env env;
  std::vector<Object> objects;

  Fixture() {
    env.data_dir = dir / "data";
    env.game_data_dir = dir / "game";
    for (std::size_t i = 0; i < kObjects; ++i) {
      // The number at the front makes every body, and so every hash, different even where the
      // padding letter repeats: objects 1 and 27 are both padded with 'b'. resize brings each body
      // to exactly kObjectBytes, the size fetch_one passes along.
      std::string body = "object " + std::to_string(i) + " ";
      body.resize(kObjectBytes, static_cast<char>('a' + i % 26));
      dori::testsupport::write_file(dir / "source", body);
      auto digest = download::sha1_file(dir / "source");
      const std::string name = std::to_string(i);
      auto reply = dori::testsupport::Reply::text(body);
      server.route("GET", "/fast/" + name, reply);
      reply.delay = kLatency;
      server.route("GET", "/slow/" + name, reply);
      // Object 1234 goes to objects/12/1234 and object 7 to objects/7/7, which spreads the files
      // over 100 folders. "source" lies outside game_data_dir, so clear() does not touch it.
      objects.push_back({name, env.game_data_dir / "objects" / name.substr(0, 2) / name, digest ? *digest : ""});
    }
  }

  // Every run starts with no objects on disk, an empty cache and an empty
  // request log.
  void clear() {
    // This also removes the folders for the objects, so each round includes creating them again.
    // No download may be running at this point.
    fs::remove_all(env.game_data_dir);
    download::detail::forget_verified_files_for_tests();
    server.clear_log();
  }

  // Called from several workers at once. It only reads the fixture, and each index has its own
  // target path, so calls with different indexes do not write to the same file.
  dori::Status fetch_one(std::size_t i, bool slow) const {
    const Object& o = objects[i];
    const std::string url = server.url((slow ? "/slow/" : "/fast/") + o.name);
    return download::download_verified(env, url, o.path, o.sha1, static_cast<std::int64_t>(kObjectBytes), {});
  }
};

Fixture* fixture = nullptr;

void finish(benchmark::State& state) {
  // The library multiplies the value by the iterations and divides by the time: 4 rounds of 2000
  // in 2 seconds give 4000 per second.
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(kObjects), benchmark::Counter::kIsIterationInvariantRate);
}

void workers(benchmark::State& state, bool slow) {
  for (auto _ : state) {
    state.PauseTiming();
    fixture->clear();
    state.ResumeTiming();
    auto st = download::run_workers(kObjects, [slow](std::size_t i) { return fixture->fetch_one(i, slow); });
    if (!st) {
      state.SkipWithError(st.error().full().c_str());
      return;
    }
  }
  finish(state);
}

void one_thread(benchmark::State& state, bool slow) {
  for (auto _ : state) {
    state.PauseTiming();
    fixture->clear();
    state.ResumeTiming();
    for (std::size_t i = 0; i < kObjects; ++i) {
      // With the 5 ms delay the requests wait one after another, so a round takes at least about
      // 10 seconds. The first failure ends the benchmark without a rate.
      if (auto st = fixture->fetch_one(i, slow); !st) {
        state.SkipWithError(st.error().full().c_str());
        return;
      }
    }
  }
  finish(state);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Fixture f;
  fixture = &f;
  const std::pair<const char*, bool> kinds[] = {{"download_2000", false}, {"download_2000_5ms", true}};
  for (const auto& [prefix, slow] : kinds) {
    benchmark::RegisterBenchmark((std::string(prefix) + "/workers").c_str(), workers, slow)
        ->UseRealTime()
        ->MinTime(4.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(prefix) + "/one_thread").c_str(), one_thread, slow)
        ->UseRealTime()
        ->MinTime(4.0)
        ->Unit(benchmark::kMillisecond);
  }
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [prefix, slow] : kinds) {
    (void)slow;
    // These names must be put together exactly as at registration, as results are looked up by
    // them.
    const std::string pool = std::string(prefix) + "/workers";
    const std::string single = std::string(prefix) + "/one_thread";
    for (const std::string& name : {pool, single}) {
      const double s = reporter.seconds(name);
      // Skips a name with no measured time, which would otherwise divide by zero. A round of 0.5
      // seconds prints 4000.
      if (s > 0) std::printf("%s: %.0f objects per second\n", name.c_str(), static_cast<double>(kObjects) / s);
    }
    reporter.print_ratio(prefix, pool, single);
  }
  fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
