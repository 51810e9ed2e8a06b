// Measuring 10,000 strings of UI text (2 to 40 characters) with the
// default font: plain Latin text, and text where one string in ten needs a
// fallback font for a character the primary font lacks.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dori/canvas/font/font.hpp"

namespace {

std::vector<std::string> strings(bool with_fallback) {
  static const char* const kWords[] = {"Play", "Profiles", "Fabric", "1.21.4", "Settings", "Modrinth", "résumé",
                                       "Größe", "worlds", "Downloading", "assets", "42%", "Café", "Sodium"};
  std::uint32_t seed = 2463534242u;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return seed;
  };
  std::vector<std::string> out;
  for (int i = 0; i < 10000; ++i) {
    std::string text;
    const std::uint32_t words = 1 + next() % 4;
    for (std::uint32_t w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      text += kWords[next() % std::size(kWords)];
    }
    if (with_fallback && i % 10 == 0) text += " \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // Hebrew, not in every font
    out.push_back(std::move(text));
  }
  return out;
}

void measure(benchmark::State& state, bool with_fallback, const char* family) {
  const std::vector<std::string> texts = strings(with_fallback);
  const dori_canvas::font::Font font{family, 13.0, false};
  for (const auto& text : texts) benchmark::DoNotOptimize(font.measure(text));  // warm the per-thread caches
  for (auto _ : state) {
    double total = 0;
    for (const auto& text : texts) total += font.measure(text);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

}  // namespace

BENCHMARK_CAPTURE(measure, latin_system, false, "System")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, fallback_mono, true, "DejaVu Sans Mono")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
