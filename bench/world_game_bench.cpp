// The world game's terrain, dungeons, save record and tick: one chunk of 16
// columns against the 2,048 unit hashes of its tile count; a region's
// village plan; block_at over a 60 x 40 view against reading the same
// bytes from an array; one dungeon; writing and reading a world of 10,000
// overworld edits and three dungeons against writing and parsing its text
// alone; a tick on the overworld at rest, with water flowing in view, and
// in a dungeon, against one block_at view.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "dori/world/dungeon/dungeon.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/save.hpp"
#include "dori/world/world_game/world_game.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace world = dori_world::world;
namespace wg = dori_world::world_game;

void unit_hashes(benchmark::State& state) {
  std::int64_t k = 0;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < 2048; ++i) sum += world::unit_hash(12345, 5, k++);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(unit_hashes);

void generate_chunk(benchmark::State& state) {
  std::int32_t c = 0;
  world::Overworld w(12345);
  for (auto _ : state) {
    if (w.cached_chunks() > 1000) w.drop_caches();
    benchmark::DoNotOptimize(world::generate_chunk(w, c++));
  }
}
BENCHMARK(generate_chunk)->Unit(benchmark::kMicrosecond);

void village_plan(benchmark::State& state) {
  world::Overworld w(12345);
  std::int32_t r = 2;
  for (auto _ : state) {
    if (r > 4000) {
      w.drop_caches();
      r = 2;
    }
    benchmark::DoNotOptimize(world::feature_of_region(w, r++));
  }
}
BENCHMARK(village_plan);

void array_view(benchmark::State& state) {
  static std::array<std::uint8_t, 60 * 128> tiles{};
  for (auto _ : state) {
    unsigned sum = 0;
    for (int y = 20; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) sum += tiles[static_cast<std::size_t>(y + 128 * x)];
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(array_view);

void block_at_view(benchmark::State& state) {
  world::Overworld w(12345);
  for (int c = -3; c <= 3; ++c) world::generate_chunk(w, c);
  for (auto _ : state) {
    unsigned sum = 0;
    for (int y = 20; y < 60; ++y) {
      for (int x = -30; x < 30; ++x) sum += w.block_at(x, y);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(block_at_view);

void dungeon_generate(benchmark::State& state) {
  std::int64_t seed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(dori_world::dungeon::generate(seed++, 1));
}
BENCHMARK(dungeon_generate)->Unit(benchmark::kMicrosecond);

// A world of 10,000 overworld edits and three visited dungeons.
wg::WorldGame& edited_world() {
  static wg::WorldGame w = [] {
    wg::WorldGame out(12345);
    for (int i = 0; i < 10000; ++i) out.overworld.set_block(i % 500 - 250, 10 + i / 500, 3);
    for (std::uint8_t k = 0; k < 3; ++k) {
      auto& d = out.ensure_dungeon(k);
      for (int i = 0; i < 200; ++i) d.set_block(i % 146, 5 + i / 146, 0);
    }
    return out;
  }();
  return w;
}

std::string world_text() {
  std::string text;
  dori_world::gson::write_object(text, wg::save_record(edited_world()));
  return text;
}

void write_text_only(benchmark::State& state) {
  const auto tree = dori_world::gson::parse_object(world_text());
  for (auto _ : state) {
    std::string out;
    dori_world::gson::write_object(out, *tree);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(write_text_only)->Unit(benchmark::kMillisecond);

void write_world(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(world_text());
}
BENCHMARK(write_world)->Unit(benchmark::kMillisecond);

void parse_text_only(benchmark::State& state) {
  const std::string text = world_text();
  for (auto _ : state) benchmark::DoNotOptimize(dori_world::gson::parse_object(text));
}
BENCHMARK(parse_text_only)->Unit(benchmark::kMillisecond);

void read_world(benchmark::State& state) {
  const std::string text = world_text();
  for (auto _ : state) {
    wg::WorldGame back(1);
    const auto tree = dori_world::gson::parse_object(text);
    benchmark::DoNotOptimize(wg::load_save_record(back, *tree));
  }
}
BENCHMARK(read_world)->Unit(benchmark::kMillisecond);

// A world whose player stands at the spawn, ticked a second first.
struct Ticking {
  dori_world::shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  wg::WorldGame w{12345};
  Ticking() {
    w.view_w = 1280;
    w.view_h = 720;
    w.tile_px = 32;
  }
  void settle() {
    for (int i = 0; i < 60; ++i) w.tick(shared, 1.0 / 60);
  }
};

void tick_at_rest(benchmark::State& state) {
  Ticking t;
  t.settle();
  for (auto _ : state) benchmark::DoNotOptimize(t.w.tick(t.shared, 1.0 / 60));
}
BENCHMARK(tick_at_rest)->Unit(benchmark::kMicrosecond);

void tick_with_water(benchmark::State& state) {
  Ticking t;
  t.settle();
  // A basin of water falling in view, filled again when it has run dry.
  const auto fill = [&t] {
    for (int x = -12; x <= 12; ++x) t.w.overworld.set_block(x, 36, 3);
    for (int x = -10; x <= 10; ++x) t.w.set_block(wg::Level::world(), x, 30, 52);
  };
  fill();
  int n = 0;
  for (auto _ : state) {
    if (++n % 600 == 0) fill();
    benchmark::DoNotOptimize(t.w.tick(t.shared, 1.0 / 60));
  }
}
BENCHMARK(tick_with_water)->Unit(benchmark::kMicrosecond);

void tick_in_dungeon(benchmark::State& state) {
  Ticking t;
  t.w.set_level(wg::Level::in_dungeon(1));
  t.w.respawn();
  t.settle();
  for (auto _ : state) benchmark::DoNotOptimize(t.w.tick(t.shared, 1.0 / 60));
}
BENCHMARK(tick_in_dungeon)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("world record: %zu bytes\n", world_text().size());
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("chunk", "unit_hashes", "generate_chunk");
  reporter.print_ratio("block_at view", "array_view", "block_at_view");
  reporter.print_ratio("write world", "write_text_only", "write_world");
  reporter.print_ratio("read world", "parse_text_only", "read_world");
  reporter.print_ratio("tick at rest", "block_at_view", "tick_at_rest");
  reporter.print_ratio("tick with water", "block_at_view", "tick_with_water");
  reporter.print_ratio("tick in a dungeon", "block_at_view", "tick_in_dungeon");
  return 0;
}
