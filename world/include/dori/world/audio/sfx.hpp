#pragma once
// The arcade's sound effects, made from short recipes instead of files:
// sweeps, filtered noise and jingles at 22,050 samples a second, one
// channel. Pure functions of their arguments (the noise generators are
// seeded with their own lengths); any thread may call them. Their sources
// are compiled without contraction of a * b + c.

#include <optional>
#include <string_view>
#include <vector>

namespace dori_world::audio {

inline constexpr int kRate = 22'050;

using Samples = std::vector<float>;

// The samples of the named effect ("jump", "dig", ...: 53 names, compared
// exactly), or nothing for a name outside the vocabulary.
std::optional<Samples> synth_sound(std::string_view name);

namespace sfx {

enum class Wave { Square, Triangle };

// A sweep of `seconds` from f0 to f1 Hz under the attack-and-fall contour;
// `duty` is the square's share of +a.
Samples tone(Wave wave, double seconds, double f0, double f1, double duty, double amplitude);
// Noise from java.util.Random seeded with its length, smoothed by the
// one-pole factor k (small: a rumble, near 1: a hiss), under the contour.
Samples noise(double seconds, double k, double amplitude);
// Square notes one after another, each `seconds` long, falling from full
// level to 30 %.
Samples notes(const std::vector<double>& frequencies, double seconds, double duty, double amplitude);
// The sum of two layers, as long as the longer.
Samples mix(const Samples& a, const Samples& b);

}  // namespace sfx

}  // namespace dori_world::audio
