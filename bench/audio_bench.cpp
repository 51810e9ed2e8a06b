// The arcade's audio: synthesising all 53 effects against one sine per
// sample of the same count; rendering each music theme, reported against
// its play length; the mixer's CPU per second of output with 12 voices and
// music against the same mixer playing nothing (as a share of one core).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dori/world/audio/audio.hpp"
#include "dori/world/audio/music.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace audio = dori_world::audio;

// The list drives both the timed synthesis and the sample count of the sine baseline, so a name
// added or removed here shifts the two sides together; the "53" in the closing lines is plain text
// and has to be changed by hand.
const std::vector<std::string> kEffects = {
    "dig",    "hit",    "hop",     "bat",     "eat",      "bow",      "orb",       "jump",      "land",
    "step",   "hurt",   "open",    "close",   "turn",     "move",     "drop",      "fire",      "roar",
    "slam",   "dive",   "rune",    "vent",    "talk",     "gate",     "break",     "place",     "swing",
    "craft",  "click",  "death",   "clear",   "level",    "erupt",    "chest",     "lever",     "equip",
    "clank",  "trade",  "pickup",  "mobdie",  "rotate",   "whoosh",   "unseal",    "volley",    "summon",
    "potion", "crumble", "shatter", "victory", "gameover", "teleport", "telegraph", "rune_wrong"};

// A theme's position here is the argument its benchmark run gets.
const std::vector<std::string> kThemes = {"forest", "ash",   "cave",  "frost", "crypt", "foundry",
                                          "spire",  "boss0", "boss1", "boss2", "snake", "fallback"};

// Gets the count by synthesising every effect once and adding up the lengths.
std::size_t effect_samples() {
  std::size_t n = 0;
  for (const auto& name : kEffects) n += audio::synth_sound(name)->size();
  return n;
}

void one_sine_per_sample(benchmark::State& state) {
  // Counted before the timed loop, so the synthesis it takes stays out of the baseline.
  const std::size_t n = effect_samples();
  std::vector<float> out(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(one_sine_per_sample)->Unit(benchmark::kMillisecond);

void synth_all_effects(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& name : kEffects) benchmark::DoNotOptimize(audio::synth_sound(name));
  }
}
BENCHMARK(synth_all_effects)->Unit(benchmark::kMillisecond);

// Each theme's render seconds, for the closing lines.
std::map<std::string, double> g_render_seconds;

// Keeps its own clock beside the library's, because the closing lines need plain seconds by theme
// name; a repeated run overwrites the earlier figure.
void render_theme(benchmark::State& state) {
  const std::string& name = kThemes[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto loop = audio::render_music(name);
    benchmark::DoNotOptimize(loop.data());
    g_render_seconds[name] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}
// The range is inclusive, so 12 themes give arguments 0 to 11. The size is read during static
// initialisation, which works because kThemes is defined earlier in this same file.
BENCHMARK(render_theme)->DenseRange(0, static_cast<int>(kThemes.size()) - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One second of output, 43 blocks, from an active mixer.
void mix_one_second(benchmark::State& state, bool busy) {
  audio::Audio engine(false);
  engine.start_output();
  if (busy) {
    // Held while the track is set up and released at the end of this block. The theme is rendered
    // before the timed loop, so its cost is not in the result.
    const std::lock_guard hold(engine.mixer->lock);
    engine.mixer->mixer.track = audio::Mixer::Track{std::make_shared<const audio::Samples>(audio::render_music("boss2")), 0};
    engine.mixer->mixer.fade = 1;
  }
  std::vector<std::int16_t> out(audio::kBlock);
  for (auto _ : state) {
    for (int block = 0; block < 43; ++block) {
      if (busy) {
        // Tops the voices up before each block, so those that ended in the last one are replaced
        // and the load stays level. The time spent in play_sound counts towards the busy figure.
        while (true) {
          {
            // The inner braces drop the lock before play_sound runs; the break drops it too.
            const std::lock_guard hold(engine.mixer->lock);
            if (engine.mixer->mixer.voices.size() >= audio::kMaxVoices) break;
          }
          audio::play_sound(engine, "roar", 0.5F, 1.0);
        }
      }
      audio::Mixer::fill(*engine.mixer, *engine.pending, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
}
void mix_nothing(benchmark::State& state) { mix_one_second(state, false); }
void mix_twelve_voices_and_music(benchmark::State& state) { mix_one_second(state, true); }
BENCHMARK(mix_nothing)->Unit(benchmark::kMicrosecond);
BENCHMARK(mix_twelve_voices_and_music)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The two names must match the benchmark functions' names, which BENCHMARK registers them under.
  reporter.print_ratio("all 53 effects", "one_sine_per_sample", "synth_all_effects");
  // Holds only the themes that ran, so a filtered run prints fewer lines, in alphabetical order.
  for (const auto& [name, seconds] : g_render_seconds) {
    // 16 bars of samples over the rate gives seconds: a theme of 40 s rendered in 0.5 s prints
    // 0.0125x.
    const double play = static_cast<double>(16 * audio::music::bar_samples(audio::music::theme_for(name))) / audio::kRate;
    std::printf("theme %s: rendered in %.3f s, %.4fx its play length of %.1f s\n", name.c_str(), seconds, seconds / play, play);
  }
  reporter.print_ratio("one second of output", "mix_nothing", "mix_twelve_voices_and_music");
  const double busy = reporter.cpu_seconds("mix_twelve_voices_and_music");
  // One iteration mixes one second of output, so its CPU seconds are already the share of a core:
  // 0.01 s prints as 1.00 %.
  if (busy > 0) std::printf("mixer with 12 voices and music: %.2f %% of one core\n", busy * 100);
  benchmark::Shutdown();
  return 0;
}
