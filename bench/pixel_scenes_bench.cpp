// The eight pixel backdrop scenes, each painted in full on one core against
// a plain fill of the same buffers (the base and the overlays that scene
// uses, allocated and written once), with the most memory a painting holds
// above what was resident before it. The goal is under 150 ms a scene.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dori/ui/glass/pixel_scenes.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace scenes = dori_ui::glass::pixel_scenes;

constexpr std::array<const char*, 8> kIds{"space", "nether", "sunset", "ocean", "aurora", "sakura", "amethyst", "snow"};

std::size_t overlays_of(const char* id) {
  const scenes::ScenePixels pixels = scenes::paint_scene(id);
  return static_cast<std::size_t>(std::ranges::count_if(pixels.overlays, [](const auto& o) { return o.has_value(); }));
}

// Freed buffers go back to the system before each round, so that the peak
// counts what the round itself holds.
void start_round(benchmark::State& state, dori_bench::PeakAbove& peak) {
  state.PauseTiming();
  malloc_trim(0);
  peak.start();
  state.ResumeTiming();
}

void paint(benchmark::State& state, const char* id) {
  dori_bench::PeakAbove peak;
  for (auto _ : state) {
    start_round(state, peak);
    scenes::ScenePixels pixels = scenes::paint_scene(id);
    benchmark::DoNotOptimize(pixels.base.data());
    peak.stop();
  }
  state.counters["peak_MiB"] = peak.kib() / 1024;
}

void fill(benchmark::State& state, const char* id) {
  const std::size_t buffers = 1 + overlays_of(id);
  dori_bench::PeakAbove peak;
  for (auto _ : state) {
    start_round(state, peak);
    std::vector<std::vector<std::uint32_t>> pixels;
    for (std::size_t i = 0; i < buffers; ++i) {
      pixels.emplace_back(scenes::kScenePixels, 0u);
      std::fill(pixels.back().begin(), pixels.back().end(), 0xFF204060u);
    }
    benchmark::DoNotOptimize(pixels.back().data());
    peak.stop();
  }
  state.counters["buffers"] = static_cast<double>(buffers);
  state.counters["peak_MiB"] = peak.kib() / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  for (const char* id : kIds) {
    benchmark::RegisterBenchmark((std::string("BM_Fill/") + id).c_str(), fill, id)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_Paint/") + id).c_str(), paint, id)->Unit(benchmark::kMillisecond);
    names.push_back(id);
  }
  std::vector<std::string> labels, fast, slow;
  for (const std::string& id : names) {
    labels.push_back("painting " + id);
    fast.push_back("BM_Fill/" + id);
    slow.push_back("BM_Paint/" + id);
  }
  benchmark::Initialize(&argc, argv);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (std::size_t i = 0; i < names.size(); ++i) reporter.print_ratio(labels[i], fast[i], slow[i]);
  benchmark::Shutdown();
  return 0;
}
