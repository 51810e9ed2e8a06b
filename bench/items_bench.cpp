// The world game's items: painting every icon and variant once against as
// many buffers filled with one jittered colour (the cheapest textured
// fill); a cache hit of `icon` against copying a shared handle, with the
// allocations per hit; the table lookup over a 16 x 128 chunk of tiles
// against a plain array of the same flags.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "allocations.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/java.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace items = dori_world::items;

constexpr std::int32_t kGroundKinds[] = {1, 2, 3, 7, 8, 9, 13, 16, 17, 18, 32, 33, 34, 36, 37, 38, 40};
constexpr int kPictures = 256 + 34;

void jittered_fills(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kPictures; ++i) {
      dori_world::java::SplittableRandom random(i);
      items::Pixels p{};
      items::fill_jittered(p, 0, 15, 0, 15, 0xFF57515C, 0.05, random);
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(jittered_fills)->Unit(benchmark::kMicrosecond);

void paint_every_icon(benchmark::State& state) {
  for (auto _ : state) {
    for (std::int32_t id = 0; id < 256; ++id) benchmark::DoNotOptimize(items::paint_icon(id, 0));
    for (const std::int32_t id : kGroundKinds) {
      benchmark::DoNotOptimize(items::paint_icon(id, 1));
      benchmark::DoNotOptimize(items::paint_icon(id, 2));
    }
  }
}
BENCHMARK(paint_every_icon)->Unit(benchmark::kMicrosecond);

void shared_handle_copy(benchmark::State& state) {
  const items::Icon held = items::icon(3);
  for (auto _ : state) {
    items::Icon copy = held;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(shared_handle_copy);

std::uint64_t g_hit_allocations = 0;

void icon_cache_hit(benchmark::State& state) {
  // Every tile id of a frame's worth of cells, all painted before timing.
  for (std::int32_t id = 0; id < 64; ++id) items::icon(id);
  const std::uint64_t before = dori_bench::allocations();
  std::int32_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(items::icon(id));
    id = (id + 1) & 63;
  }
  g_hit_allocations = dori_bench::allocations() - before;
  state.counters["allocations"] = static_cast<double>(g_hit_allocations);
}
BENCHMARK(icon_cache_hit);

// A chunk of 16 columns by 128 rows of tile ids: sky, ground and ore.
std::vector<std::uint8_t> chunk() {
  std::vector<std::uint8_t> tiles(16 * 128);
  dori_world::java::SplittableRandom random(9);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const std::size_t row = i / 16;
    tiles[i] = row < 40 ? 0 : row < 44 ? 1 : static_cast<std::uint8_t>(random.next_int_bounded(53));
  }
  return tiles;
}

void flag_array_chunk(benchmark::State& state) {
  std::array<bool, 256> solid{};
  for (std::uint32_t id = 0; id < 256; ++id) solid[id] = items::item(id).solid;
  const std::vector<std::uint8_t> tiles = chunk();
  for (auto _ : state) {
    int n = 0;
    for (const std::uint8_t t : tiles) n += solid[t] ? 1 : 0;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(flag_array_chunk);

void item_lookup_chunk(benchmark::State& state) {
  const std::vector<std::uint8_t> tiles = chunk();
  for (auto _ : state) {
    int n = 0;
    for (const std::uint8_t t : tiles) n += items::item(t).solid ? 1 : 0;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(item_lookup_chunk);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("every icon and variant painted", "jittered_fills", "paint_every_icon");
  reporter.print_ratio("icon cache hit", "shared_handle_copy", "icon_cache_hit");
  std::printf("icon cache hit: %llu allocations over the run\n", static_cast<unsigned long long>(g_hit_allocations));
  reporter.print_ratio("lookup over a 16 x 128 chunk", "flag_array_chunk", "item_lookup_chunk");
  benchmark::Shutdown();
  return 0;
}
