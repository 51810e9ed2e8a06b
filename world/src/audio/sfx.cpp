/*
 * Builds the game's short sound effects as float samples from a built-in table of recipes.
 * synth_sound finds a recipe by name, renders its first layer and mixes the others over it, all
 * starting at the same instant. A layer renders through tone, noise or notes according to its
 * kind. Nothing rendered is kept, so each call computes the sound afresh, and noise takes its seed
 * from its length, so a name gives the same samples each time.
 */
#include "dori/world/audio/sfx.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dori/world/java.hpp"

namespace dori_world::audio {

namespace {

// The product is cut to a whole number, so part of a sample is lost. The length must not be
// negative, as the result is unsigned.
std::size_t samples_for(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// A linear attack over the first 4 %, then (1 - t)^1.6.
double contour(double t) { return t < 0.04 ? t / 0.04 : std::pow(1.0 - t, 1.6); }

// Gives the position within the current cycle, from 0 up to but not including 1, so the callers
// can let their phase grow without wrapping it.
double fraction(double phase) { return phase - std::floor(phase); }

// One layer of a recipe.
struct Layer {
  // The kind decides which fields count: Sweep reads wave, f0, f1 and duty, Noise reads neither
  // wave nor pitches, and Notes reads the frequency list.
  enum class Kind { Sweep, Noise, Notes };
  Kind kind;
  sfx::Wave wave = sfx::Wave::Square;
  // The whole length for a sweep or noise, but the length of each single note for Notes.
  double seconds = 0;
  double f0 = 0;
  double f1 = 0;
  double duty = 0;  // the noise's smoothing factor for a noise layer
  double amplitude = 0;
  std::vector<double> frequencies = {};

  Samples render() const {
    switch (kind) {
      case Kind::Sweep: return sfx::tone(wave, seconds, f0, f1, duty, amplitude);
      case Kind::Noise: return sfx::noise(seconds, duty, amplitude);
      case Kind::Notes: return sfx::notes(frequencies, seconds, duty, amplitude);
    }
    // Reached only if kind holds a value outside the enum; the layer is then silent and empty.
    return {};
  }
};

// These helpers fill Layer by position, so its fields can't be reordered without changing all
// four.
Layer square(double seconds, double f0, double f1, double duty, double amplitude) {
  return {Layer::Kind::Sweep, sfx::Wave::Square, seconds, f0, f1, duty, amplitude};
}
// The duty is 0 because tone reads it for square waves only.
Layer triangle(double seconds, double f0, double f1, double amplitude) {
  return {Layer::Kind::Sweep, sfx::Wave::Triangle, seconds, f0, f1, 0, amplitude};
}
Layer noise(double seconds, double k, double amplitude) {
  return {Layer::Kind::Noise, sfx::Wave::Square, seconds, 0, 0, k, amplitude};
}
// Seven notes of 0.11 s, as in "victory", make 0.77 s of sound.
Layer notes(std::vector<double> frequencies, double seconds, double duty, double amplitude) {
  return {Layer::Kind::Notes, sfx::Wave::Square, seconds, 0, 0, duty, amplitude, std::move(frequencies)};
}

// There must be at least one layer, since synth_sound takes the front one unchecked.
struct Recipe {
  std::string_view name;
  std::vector<Layer> layers;
};

// The table is built on the first call and then shared. Names must be string literals or live as
// long, because a Recipe holds only a view of them.
const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> table = {
      {"dig", {noise(0.05, 0.18, 0.22), square(0.05, 150, 110, 0.5, 0.12)}},
      {"hit", {square(0.09, 320, 140, 0.5, 0.3), noise(0.06, 0.3, 0.2)}},
      {"hop", {triangle(0.08, 150, 270, 0.16)}},
      {"bat", {square(0.03, 1800, 2500, 0.25, 0.06)}},
      {"eat", {notes({660, 990}, 0.04, 0.5, 0.24)}},
      {"bow", {square(0.06, 900, 300, 0.25, 0.14), noise(0.08, 0.6, 0.12)}},
      {"orb", {triangle(0.2, 420, 900, 0.14)}},
      {"jump", {square(0.11, 260, 600, 0.5, 0.32)}},
      {"land", {noise(0.06, 0.08, 0.22)}},
      {"step", {noise(0.035, 0.05, 0.1)}},
      {"hurt", {square(0.22, 520, 170, 0.5, 0.32)}},
      {"open", {triangle(0.08, 380, 620, 0.18)}},
      {"close", {triangle(0.08, 620, 380, 0.18)}},
      {"turn", {square(0.02, 700, 700, 0.25, 0.06)}},
      {"move", {square(0.02, 520, 520, 0.25, 0.08)}},
      {"drop", {triangle(0.08, 240, 90, 0.24), noise(0.05, 0.12, 0.16)}},
      {"fire", {noise(0.22, 0.25, 0.26), triangle(0.18, 180, 90, 0.1)}},
      {"roar", {square(0.9, 140, 60, 0.5, 0.34), noise(0.9, 0.12, 0.3)}},
      {"slam", {triangle(0.35, 110, 40, 0.4), noise(0.3, 0.08, 0.38)}},
      {"dive", {square(0.3, 1200, 200, 0.5, 0.2)}},
      {"rune", {triangle(0.25, 660, 990, 0.2)}},
      {"vent", {noise(0.7, 0.35, 0.22)}},
      {"talk", {notes({392, 523, 440, 494, 392}, 0.035, 0.5, 0.12)}},
      {"gate", {triangle(0.6, 200, 900, 0.16), noise(0.6, 0.06, 0.12)}},
      {"break", {noise(0.16, 0.25, 0.32), square(0.14, 220, 80, 0.5, 0.16)}},
      {"place", {triangle(0.07, 190, 120, 0.24), noise(0.04, 0.1, 0.12)}},
      {"swing", {noise(0.09, 0.5, 0.14)}},
      {"craft", {notes({523, 659, 784, 1046}, 0.05, 0.25, 0.22)}},
      {"click", {square(0.03, 1000, 900, 0.25, 0.14)}},
      {"death", {square(0.7, 440, 70, 0.5, 0.32)}},
      {"clear", {notes({523, 659, 784, 1046, 1318}, 0.05, 0.25, 0.24)}},
      {"level", {notes({784, 988, 1175, 1568}, 0.07, 0.25, 0.22)}},
      {"erupt", {noise(0.6, 0.3, 0.34), triangle(0.5, 90, 200, 0.2)}},
      {"chest", {notes({523, 784, 1046, 1568}, 0.06, 0.25, 0.22)}},
      {"lever", {square(0.06, 300, 200, 0.5, 0.2), noise(0.04, 0.3, 0.14)}},
      {"equip", {noise(0.08, 0.5, 0.16), square(0.08, 500, 800, 0.25, 0.12)}},
      {"clank", {square(0.06, 1800, 1400, 0.25, 0.16), noise(0.05, 0.9, 0.1)}},
      {"trade", {notes({988, 1318}, 0.05, 0.25, 0.2)}},
      {"pickup", {notes({880, 1320}, 0.045, 0.25, 0.22)}},
      {"mobdie", {notes({660, 440, 330, 220}, 0.045, 0.5, 0.26)}},
      {"rotate", {square(0.035, 700, 980, 0.25, 0.12)}},
      {"whoosh", {noise(0.35, 0.6, 0.18)}},
      {"unseal", {notes({196, 247, 294, 392}, 0.12, 0.5, 0.22), noise(0.5, 0.1, 0.2)}},
      {"volley", {noise(0.12, 0.7, 0.18), square(0.1, 700, 400, 0.25, 0.1)}},
      {"summon", {notes({330, 311, 294, 277}, 0.09, 0.5, 0.2)}},
      {"potion", {triangle(0.25, 300, 700, 0.14), noise(0.2, 0.05, 0.08)}},
      {"crumble", {noise(0.3, 0.15, 0.24)}},
      {"shatter", {noise(0.3, 0.8, 0.26), notes({1568, 1318, 1046}, 0.05, 0.25, 0.14)}},
      {"victory", {notes({523, 659, 784, 1046, 784, 1046, 1318}, 0.11, 0.25, 0.24)}},
      {"gameover", {notes({523, 466, 415, 349, 262}, 0.12, 0.5, 0.26)}},
      {"teleport", {square(0.25, 300, 1600, 0.25, 0.14), triangle(0.25, 1600, 300, 0.08)}},
      {"telegraph", {square(0.25, 600, 1200, 0.125, 0.12)}},
      {"rune_wrong", {notes({300, 200}, 0.12, 0.5, 0.24)}},
  };
  return table;
}

}  // namespace

namespace sfx {

Samples tone(Wave wave, double seconds, double f0, double f1, double duty, double amplitude) {
  const std::size_t n = samples_for(seconds);
  Samples out(n);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    // Adding up the phase step by step keeps the wave continuous while the pitch glides. From 150
    // to 110 Hz, the step halfway through is 130 / kRate of a cycle.
    phase = phase + (f0 + (f1 - f0) * t) / kRate;
    const double p = fraction(phase);
    // A duty of 0.25 holds the square high for the first quarter of a cycle. The triangle runs
    // from 1 at p = 0 through 0 at 0.25 to -1 at 0.5 and back.
    const double value = wave == Wave::Square ? (p < duty ? amplitude : -amplitude)
                                              : (std::abs(p - 0.5) * 4 - 1) * amplitude;
    out[i] = static_cast<float>(value * contour(t));
  }
  return out;
}

Samples noise(double seconds, double k, double amplitude) {
  const std::size_t n = samples_for(seconds);
  Samples out(n);
  // Two noises of equal length draw the same random numbers and differ only by k and amplitude.
  java::Random random(static_cast<std::int64_t>(n));
  double y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = 2 * random.next_double() - 1;
    // A low-pass filter: y moves the share k of the way to each new random value. A small k such
    // as 0.05 gives a dull rumble, one near 1 a bright hiss.
    y = y + (r - y) * k;
    // With the factor 2.2 the peak can pass the amplitude: 0.1 may reach nearly 0.22 when k is
    // close to 1.
    out[i] = static_cast<float>(amplitude * y * 2.2 * contour(static_cast<double>(i) / static_cast<double>(n)));
  }
  return out;
}

Samples notes(const std::vector<double>& frequencies, double seconds, double duty, double amplitude) {
  const std::size_t m = samples_for(seconds);
  Samples out;
  out.reserve(m * frequencies.size());
  for (const double f : frequencies) {
    // Each note starts its own cycle, so it opens on the high half of the square.
    double phase = 0;
    for (std::size_t j = 0; j < m; ++j) {
      phase = phase + f / kRate;
      const double value = fraction(phase) < duty ? amplitude : -amplitude;
      // Every note fades in a straight line from full level to about 0.3 of it, without the
      // contour used by tone and noise.
      out.push_back(static_cast<float>(value * (1 - 0.7 * static_cast<double>(j) / static_cast<double>(m))));
    }
  }
  return out;
}

Samples mix(const Samples& a, const Samples& b) {
  // Both lines use the same test, so with equal sizes they still pick different inputs.
  const Samples& longer = a.size() >= b.size() ? a : b;
  const Samples& shorter = a.size() >= b.size() ? b : a;
  Samples out = longer;
  // Overlapping samples are summed without clamping, so loud layers can add up beyond 1. The rest
  // of the longer input stays as it was.
  for (std::size_t i = 0; i < shorter.size(); ++i) out[i] = longer[i] + shorter[i];
  return out;
}

}  // namespace sfx

std::optional<Samples> synth_sound(std::string_view name) {
  const auto& table = recipes();
  const auto found = std::find_if(table.begin(), table.end(), [&](const Recipe& r) { return r.name == name; });
  // An unknown name gives no value, which a caller can tell apart from an empty sound.
  if (found == table.end()) return std::nullopt;
  Samples out = found->layers.front().render();
  for (std::size_t i = 1; i < found->layers.size(); ++i) out = sfx::mix(out, found->layers[i].render());
  return out;
}

}  // namespace dori_world::audio
