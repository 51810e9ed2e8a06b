// The world game's creature and boss pictures: painting every one once
// against as many buffers of the same sizes filled with one colour; a cache
// hit of a creature's picture (a formatted key and a map lookup) against
// copying a shared handle.

#include <benchmark/benchmark.h>

#include <vector>

#include "dori/world/boss_art.hpp"
#include "dori/world/mob_art.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace mob = dori_world::mob_art;
namespace boss = dori_world::boss_art;

constexpr const char* kParts[] = {"golem", "golem_arm", "herald", "herald_hand", "warden", "warden_sword"};
constexpr int kBossFrames[] = {0, 1, 2, 3, 10, 11, 12, 13};

struct Size {
  int width;
  int height;
};

// Every picture's size, in painting order.
std::vector<Size> sizes() {
  std::vector<Size> all;
  for (int kind = 0; kind <= 14; ++kind) {
    for (int frame = 0; frame < (kind == 12 ? 23 : 4); ++frame) {
      const mob::Buffer b = mob::paint(kind, frame);
      all.push_back({b.width, b.height});
    }
  }
  for (const char* part : kParts) {
    for (const int frame : kBossFrames) {
      const mob::Buffer b = boss::paint(part, frame);
      all.push_back({b.width, b.height});
    }
  }
  return all;
}

void flat_fills(benchmark::State& state) {
  const std::vector<Size> all = sizes();
  for (auto _ : state) {
    for (const Size& s : all) {
      mob::Buffer b(s.width, s.height);
      b.fill(0, s.width - 1, 0, s.height - 1, 0xFF3A3542);
      benchmark::DoNotOptimize(b.pixels.data());
    }
  }
}
BENCHMARK(flat_fills)->Unit(benchmark::kMicrosecond);

void paint_every_picture(benchmark::State& state) {
  for (auto _ : state) {
    for (int kind = 0; kind <= 14; ++kind) {
      for (int frame = 0; frame < (kind == 12 ? 23 : 4); ++frame) benchmark::DoNotOptimize(mob::paint(kind, frame));
    }
    for (const char* part : kParts) {
      for (const int frame : kBossFrames) benchmark::DoNotOptimize(boss::paint(part, frame));
    }
  }
}
BENCHMARK(paint_every_picture)->Unit(benchmark::kMicrosecond);

void shared_handle_copy(benchmark::State& state) {
  const mob::Picture held = mob::sprite(4, 1, false);
  for (auto _ : state) {
    mob::Picture copy = held;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(shared_handle_copy);

void sprite_cache_hit(benchmark::State& state) {
  // A frame's worth of creatures, all painted before timing.
  for (int kind = 0; kind <= 14; ++kind) mob::sprite(kind, 1, false);
  int kind = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mob::sprite(kind, 1, false));
    kind = kind == 14 ? 0 : kind + 1;
  }
}
BENCHMARK(sprite_cache_hit);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"every creature and boss picture painted", "flat_fills", "paint_every_picture"},
                                      {"creature picture cache hit", "shared_handle_copy", "sprite_cache_hit"}});
}
