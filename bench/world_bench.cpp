// The arcade's Java-compatible runtime: a bounded draw of SplittableRandom
// and a next of Random against one std::mt19937_64 draw; the strict sine
// against glibc's; 10,000 block edits put into a JavaHashMap against a
// std::unordered_map; reading and writing a 1 MiB save document against
// nlohmann::json over the same text.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "dori/world/fdlibm.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/java.hpp"
#include "dori/world/jmap.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace gson = dori_world::gson;
namespace jmap = dori_world::jmap;

void mt19937_draw(benchmark::State& state) {
  // The fixed seed gives every run the same sequence, as in the two benchmarks below.
  std::mt19937_64 random(7);
  for (auto _ : state) benchmark::DoNotOptimize(random());
}
BENCHMARK(mt19937_draw);

void splittable_next_int_bounded(benchmark::State& state) {
  dori_world::java::SplittableRandom random(7);
  for (auto _ : state) benchmark::DoNotOptimize(random.next_int_bounded(1000));
}
BENCHMARK(splittable_next_int_bounded);

void random_next(benchmark::State& state) {
  dori_world::java::Random random(7);
  // Asks for 31 bits, the draw Java's own bounded nextInt starts from, so no bound is applied
  // here.
  for (auto _ : state) benchmark::DoNotOptimize(random.next(31));
}
BENCHMARK(random_next);

// Arguments over the range game code uses: angles up to a few turns.
std::vector<double> angles() {
  std::vector<double> out;
  dori_world::java::SplittableRandom random(3);
  // A draw in [0, 1) becomes an angle in [-20, 20) radians, a little over three turns each way:
  // 0.25 gives -10. The fixed seed hands both sine benchmarks the same angles.
  for (int i = 0; i < 1024; ++i) out.push_back(random.next_double() * 40.0 - 20.0);
  return out;
}

void glibc_sin(benchmark::State& state) {
  const std::vector<double> xs = angles();
  std::size_t i = 0;
  // The mask wraps the index, 1024 back to 0, without a division. It works only while the number
  // of angles is 1024, a power of two; change both together.
  for (auto _ : state) benchmark::DoNotOptimize(std::sin(xs[i++ & 1023]));
}
BENCHMARK(glibc_sin);

void strict_sin(benchmark::State& state) {
  const std::vector<double> xs = angles();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(dori_world::fdlibm::sin(xs[i++ & 1023]));
}
BENCHMARK(strict_sin);

// 10,000 edit keys of a 100 x 100 block of cells.
std::vector<std::int64_t> edit_keys() {
  std::vector<std::int64_t> keys;
  // Starting at -50 puts negative coordinates among the keys as well.
  for (std::int32_t x = -50; x < 50; ++x) {
    for (std::int32_t y = 0; y < 100; ++y) keys.push_back(jmap::cell_key(x, y));
  }
  return keys;
}

void unordered_map_put(benchmark::State& state) {
  const std::vector<std::int64_t> keys = edit_keys();
  for (auto _ : state) {
    // A new map in each iteration makes every put an insertion, with the growth from empty and the
    // freeing timed too. A map kept outside the loop would only be overwritten after the first
    // pass. The Java map below is treated alike.
    std::unordered_map<std::int64_t, std::int32_t> map;
    for (const std::int64_t k : keys) map[k] = 3;
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(unordered_map_put);

void java_hash_map_put(benchmark::State& state) {
  const std::vector<std::int64_t> keys = edit_keys();
  for (auto _ : state) {
    jmap::EditMap map;
    for (const std::int64_t k : keys) map.put(k, 3);
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(java_hash_map_put);

// A save document of about 1 MiB: the settings, and a world whose four
// areas hold their block edits as flat triples.
const std::string& save_text() {
  // Built once and kept, so the parsers and writers all work from the same text. main asks for it
  // before any benchmark runs, which keeps the building out of the timings.
  static const std::string text = [] {
    gson::JsonObject world;
    world.add_long("seed", -4962768465676381896LL);
    world.add_double("px", 12.5);
    world.add_double("py", 61.8125);
    world.add_str("level", "world");
    gson::Array dungeons;
    for (int area = 0; area < 4; ++area) {
      jmap::EditMap edits;
      for (std::int32_t x = -150; x < 150; ++x) {
        // Each area puts 300 x 84 = 25,200 distinct cells. The factor spreads x and the offset
        // lifts y: area 2 takes every third x from -450 to 447 and y from 80 to 163. The mask
        // keeps values in 0 to 63 even for negative sums: x = -150, y = 0 gives 42.
        for (std::int32_t y = 0; y < 84; ++y) edits.put(jmap::cell_key(x * (area + 1), y + area * 40), (x + y) & 63);
      }
      // Area 0 belongs to the world itself, so only areas 1 to 3 become dungeons, and the middle
      // one has the boss.
      if (area == 0) {
        world.add_array("edits", jmap::edits_array(edits));
        continue;
      }
      gson::JsonObject dungeon;
      dungeon.add_array("edits", jmap::edits_array(edits));
      dungeon.add_bool("boss", area == 2);
      dungeons.push_back(gson::Value::object(std::move(dungeon)));
    }
    // The array is moved into the world, and the world later into the save, so each must be
    // complete before it is handed on.
    world.add_array("dungeons", std::move(dungeons));
    gson::JsonObject save;
    save.add_int("game", 0);
    save.add_bool("music", true);
    save.add_float("musicVolume", 0.6f);
    save.set("world", gson::Value::object(std::move(world)));
    save.add_int("snakeBest", 31);
    std::string out;
    gson::write_object(out, save);
    return out;
  }();
  return text;
}

void nlohmann_parse(benchmark::State& state) {
  const std::string& text = save_text();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  // Turns the time into bytes per second, so the two parsers can also be read as throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(nlohmann_parse)->Unit(benchmark::kMillisecond);

void gson_parse(benchmark::State& state) {
  const std::string& text = save_text();
  for (auto _ : state) benchmark::DoNotOptimize(gson::parse_object(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(gson_parse)->Unit(benchmark::kMillisecond);

void nlohmann_write(benchmark::State& state) {
  // Parsed before the loop, so only the writing is timed.
  const nlohmann::json tree = nlohmann::json::parse(save_text());
  for (auto _ : state) benchmark::DoNotOptimize(tree.dump());
}
BENCHMARK(nlohmann_write)->Unit(benchmark::kMillisecond);

void gson_write(benchmark::State& state) {
  const auto tree = gson::parse_object(save_text());
  for (auto _ : state) {
    // A fresh string each time includes its growth in the timing, as dump() does by returning a
    // new one.
    std::string out;
    gson::write_object(out, *tree);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(gson_write)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken the library's own flags, so whatever is left is unknown and ends
  // the run before the document is built.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("save document: %zu bytes\n", save_text().size());
  dori_bench::RatioReporter reporter;
  // The reporter has to see the runs before it can print ratios, which look the results up by
  // benchmark name.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("bounded draw", "mt19937_draw", "splittable_next_int_bounded");
  reporter.print_ratio("Random next", "mt19937_draw", "random_next");
  reporter.print_ratio("sine", "glibc_sin", "strict_sin");
  reporter.print_ratio("10,000 edits", "unordered_map_put", "java_hash_map_put");
  reporter.print_ratio("read save", "nlohmann_parse", "gson_parse");
  reporter.print_ratio("write save", "nlohmann_write", "gson_write");
  return 0;
}
