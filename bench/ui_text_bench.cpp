// Laying out interface text in the embedded Geist: 10,000 label texts of
// 1 to 3 words, as buttons, captions and list rows have, through the
// layout cache: cold (10,000 distinct texts, each a miss) and cached (10,000
// texts out of 2,000 that were laid out before, as pages repeat their
// labels); and a 2,000-word paragraph wrapped at three widths.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "dori/ui/text/layout.hpp"
#include "ratio_reporter.hpp"

namespace {

using dori_ui::text::layout_text;
using dori_ui::text::shape_text;

// The static is built on the first call and shared afterwards, so making the font is not repeated
// for each text.
const dori_ui::css::Font& font() {
  static const dori_ui::css::Font f = dori_ui::css::Font::make("Geist", 13.0);
  return f;
}

// A xorshift generator with a fixed seed: each new Words yields the same sequence, so runs measure
// the same texts. The seed must not be zero, as the shifts would then give zero forever.
struct Words {
  std::uint32_t seed = 2463534242u;
  std::uint32_t next() {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return seed;
  }
  std::string word() {
    // Größe is split before its last letter because a hex escape takes in every hex digit that
    // follows, and e is one.
    static const char* const kWords[] = {"Play",     "Profiles", "Fabric",      "1.21.4", "Settings", "Modrinth",
                                         "r\xC3\xA9sum\xC3\xA9", "Gr\xC3\xB6\xC3\x9F" "e", "worlds", "Downloading",
                                         "assets",   "42%",      "Caf\xC3\xA9", "Sodium", "Install",  "servers",
                                         "Java",     "memory",   "the",         "of",     "Update",   "Open",
                                         "folder",   "Mods",     "Shaders",     "Skins",  "news",     "Friends",
                                         "Quilt",    "NeoForge"};
    return kWords[next() % std::size(kWords)];
  }
};

// `count` distinct label texts.
std::vector<std::string> distinct_labels(std::size_t count) {
  // One to three of the 30 words allow 30 + 900 + 27,000 = 27,930 texts. A larger `count` would
  // never be reached and the loop would not end.
  Words w;
  std::set<std::string> seen;
  std::vector<std::string> out;
  while (out.size() < count) {
    std::string text;
    for (std::uint32_t n = 1 + w.next() % 3; n > 0; --n) text += (text.empty() ? "" : " ") + w.word();
    // insert() reports whether the text was new; repeats, common among one-word labels, are
    // dropped and another is drawn.
    if (seen.insert(text).second) out.push_back(text);
  }
  return out;
}

// 10,000 texts out of the first 2,000 distinct ones.
std::vector<std::string> repeated_labels() {
  const std::vector<std::string> distinct = distinct_labels(2000);
  // Restarts the same sequence, but here the numbers only pick indexes into `distinct`.
  Words w;
  std::vector<std::string> page;
  for (int i = 0; i < 10000; ++i) page.push_back(distinct[w.next() % distinct.size()]);
  return page;
}

std::string paragraph() {
  Words w;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += (i ? " " : "") + w.word();
  return text;
}

// More distinct texts than the cache keeps: every layout is a miss.
void labels_cold(benchmark::State& state) {
  // Built before the timed loop, so generating the texts does not count.
  const std::vector<std::string> texts = distinct_labels(10000);
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(layout_text(font(), t, true, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void labels_cached(benchmark::State& state) {
  const std::vector<std::string> texts = repeated_labels();
  // An untimed pass with the same font and arguments as the timed loop, so that the first
  // iteration does not pay for the misses.
  for (const std::string& t : texts) layout_text(font(), t, true, 0, 0);
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(layout_text(font(), t, true, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void paragraph_wrap(benchmark::State& state) {
  const std::string text = paragraph();
  const double width = static_cast<double>(state.range(0));
  std::size_t lines = 0;
  // `lines` outlives the loop so that the last count can be reported beside the time, showing how
  // far each width breaks the text.
  for (auto _ : state) lines = shape_text(font(), text, true, width, 0)->lines.size();
  state.counters["lines"] = static_cast<double>(lines);
  // Items are words here: 2000 must match the loop in paragraph().
  state.SetItemsProcessed(state.iterations() * 2000);
}

}  // namespace

BENCHMARK(labels_cold)->Unit(benchmark::kMillisecond);
BENCHMARK(labels_cached)->Unit(benchmark::kMillisecond);
// Each Arg is a wrap width, read back through state.range(0).
BENCHMARK(paragraph_wrap)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize() has removed the flags it knows, so whatever is left is a mistake and ends the run
  // before measuring.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("10,000 label layouts", "labels_cached", "labels_cold");
  // The names must equal those of the registered functions. Both values are checked before use
  // because they become divisors, and a filter can leave either benchmark out.
  const double cold = reporter.seconds("labels_cold"), cached = reporter.seconds("labels_cached");
  if (cold > 0 && cached > 0) {
    // 10000 is the number of texts in one iteration of either benchmark: 0.005 s per iteration
    // prints as 2,000,000 strings per second.
    std::printf("strings per second: %.0f laid out anew, %.0f from the cache\n", 10000 / cold, 10000 / cached);
  }
  benchmark::Shutdown();
  return 0;
}
