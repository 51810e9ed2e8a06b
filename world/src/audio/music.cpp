/*
 * Renders a named theme into one sixteen-bar loop of samples. render_music looks the theme up, and
 * render adds pad, bass, arpeggio, melody and drums bar by bar into a buffer of doubles, which
 * finish then gives echo, tone and a common peak. The melody comes from a written table or, when
 * the theme has none, from phrases generated with the theme's seed. The eight chords are gone
 * through twice. Random generators are seeded from the theme or from a position in the loop, so a
 * name gives the same music each time.
 */
#include "dori/world/audio/music.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "dori/immortal.hpp"
#include "dori/world/java.hpp"

namespace dori_world::audio {

namespace music {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// A note is start, MIDI pitch and length, with start and length counted in eighths: {4, 72, 2}
// holds pitch 72 over the fifth and sixth eighths. The lengths in each phrase add up to a bar of
// 8, and bars five and six repeat the first two.
PhraseTable table_a() {
  const Phrase one = {{0, 76, 1}, {1, 79, 1}, {2, 76, 1}, {3, 74, 1}, {4, 72, 2}, {6, 67, 2}};
  const Phrase two = {{0, 74, 2}, {2, 71, 1}, {3, 74, 1}, {4, 79, 2}, {6, 74, 2}};
  return {one,
          two,
          {{0, 72, 1}, {1, 76, 1}, {2, 81, 2}, {4, 79, 1}, {5, 76, 1}, {6, 72, 2}},
          {{0, 69, 2}, {2, 72, 2}, {4, 77, 1}, {5, 76, 1}, {6, 74, 2}},
          one,
          two,
          {{0, 69, 2}, {2, 72, 2}, {4, 77, 2}, {6, 81, 2}},
          {{0, 79, 2}, {2, 77, 1}, {3, 76, 1}, {4, 74, 4}}};
}

PhraseTable table_b() {
  return {Phrase{{0, 69, 2}, {2, 74, 2}, {4, 77, 3}, {7, 76, 1}},
          {{0, 74, 4}, {4, 72, 2}, {6, 69, 2}},
          {{0, 67, 2}, {2, 72, 2}, {4, 76, 2}, {6, 74, 2}},
          {{0, 70, 2}, {2, 74, 2}, {4, 77, 2}, {6, 81, 2}},
          {{0, 73, 3}, {3, 76, 1}, {4, 81, 4}},
          {{0, 77, 2}, {2, 76, 1}, {3, 74, 1}, {4, 72, 2}, {6, 69, 2}},
          {{0, 70, 2}, {2, 74, 2}, {4, 79, 2}, {6, 77, 2}},
          {{0, 76, 2}, {2, 73, 2}, {4, 69, 4}}};
}

PhraseTable table_c() {
  return {Phrase{{0, 69, 2}, {2, 72, 2}, {4, 76, 4}},
          {{0, 72, 3}, {3, 69, 1}, {4, 67, 4}},
          {{0, 65, 2}, {2, 69, 2}, {4, 74, 2}, {6, 72, 2}},
          {{0, 74, 2}, {2, 72, 2}, {4, 67, 4}},
          {{0, 69, 2}, {2, 72, 2}, {4, 77, 2}, {6, 76, 2}},
          {{0, 74, 4}, {4, 72, 2}, {6, 69, 2}},
          {{0, 65, 2}, {2, 67, 2}, {4, 69, 2}, {6, 74, 2}},
          {{0, 67, 2}, {2, 69, 2}, {4, 72, 4}}};
}

PhraseTable table_d() {
  const Phrase one = {{0, 69, 2}, {2, 72, 1}, {3, 76, 1}, {4, 81, 2}, {6, 79, 1}, {7, 76, 1}};
  return {one,
          {{0, 77, 2}, {2, 76, 1}, {3, 72, 1}, {4, 69, 4}},
          {{0, 67, 1}, {1, 72, 1}, {2, 76, 2}, {4, 79, 2}, {6, 76, 2}},
          {{0, 74, 3}, {3, 71, 1}, {4, 67, 4}},
          one,
          {{0, 81, 2}, {2, 79, 1}, {3, 77, 1}, {4, 76, 2}, {6, 72, 2}},
          {{0, 76, 2}, {2, 79, 2}, {4, 83, 2}, {6, 79, 2}},
          {{0, 71, 2}, {2, 74, 2}, {4, 79, 4}}};
}

// Never destroyed: a loop may still be rendering on its own thread while
// the process exits.
const dori::Immortal<PhraseTable> kTableA{table_a()};
// The themes below take pointers into these tables, so the tables must stay defined above them:
// objects in one source file are initialized in order of definition.
const dori::Immortal<PhraseTable> kTableB{table_b()};
const dori::Immortal<PhraseTable> kTableC{table_c()};
const dori::Immortal<PhraseTable> kTableD{table_d()};

using I = Instrument;
// Fields: tempo, chords, instrument, seed, melody, bass, drums, wet, tone,
// pad, arpeggio, long bass, boss.
const Theme kForest = {76, {{{41, 2}, {45, 3}, {46, 2}, {48, 0}, {41, 2}, {38, 3}, {46, 2}, {48, 4}}},
                       I::Flute, 3, &*kTableC, 2, 1, 0.4, 0.35, true, false, true, false};
const Theme kAsh = {76, {{{38, 1}, {38, 1}, {36, 0}, {46, 2}, {45, 0}, {38, 3}, {43, 3}, {45, 4}}},
                    I::Pluck, 7, &*kTableB, 2, 3, 0.4, 0.38, true, false, true, false};
// A null melody makes melody_bars generate one from the seed, here 17; with a table the seed is
// not read. A chord is a MIDI root and a quality, so {45, 1} sounds 45, 48 and 52.
const Theme kCave = {62, {{{45, 1}, {50, 1}, {45, 1}, {40, 0}, {45, 1}, {41, 0}, {38, 1}, {40, 0}}},
                     I::Bell, 17, nullptr, 2, 0, 0.5, 0.5, true, false, true, false};
const Theme kFrost = {70, {{{40, 1}, {48, 0}, {43, 0}, {50, 0}, {40, 1}, {48, 0}, {45, 1}, {47, 0}}},
                      I::Bell, 11, nullptr, 2, 0, 0.45, 0.5, true, false, true, false};
const Theme kCrypt = {78, {{{45, 1}, {50, 1}, {40, 0}, {45, 1}, {41, 0}, {50, 1}, {40, 0}, {40, 0}}},
                      I::Organ, 13, nullptr, 2, 2, 0.42, 0.5, true, false, true, false};
const Theme kFoundry = {104, {{{40, 1}, {36, 0}, {38, 0}, {35, 0}, {40, 1}, {36, 0}, {43, 0}, {35, 0}}},
                        I::Pulse, 19, nullptr, 1, 4, 0.25, 0.5, false, true, false, false};
const Theme kSpire = {84, {{{45, 1}, {51, 0}, {50, 1}, {44, 0}, {45, 1}, {51, 0}, {41, 0}, {44, 0}}},
                      I::Bell, 23, nullptr, 2, 2, 0.55, 0.5, true, true, true, false};
const Theme kBoss0 = {152, {{{45, 1}, {45, 1}, {41, 0}, {43, 0}, {45, 1}, {45, 1}, {46, 0}, {44, 0}}},
                      I::Pulse, 21, nullptr, 3, 5, 0.2, 0.5, true, true, false, true};
const Theme kBoss1 = {138, {{{40, 1}, {40, 1}, {36, 0}, {38, 0}, {40, 1}, {43, 0}, {41, 0}, {39, 0}}},
                      I::Organ, 27, nullptr, 3, 5, 0.22, 0.5, true, true, false, true};
const Theme kBoss2 = {160, {{{45, 1}, {51, 0}, {45, 1}, {51, 0}, {41, 0}, {47, 0}, {44, 0}, {44, 0}}},
                      I::Bell, 33, nullptr, 3, 5, 0.3, 0.5, true, true, false, true};
const Theme kSnake = {100, {{{48, 0}, {43, 0}, {45, 3}, {41, 2}, {48, 0}, {43, 0}, {41, 2}, {43, 4}}},
                      I::Pluck, 5, &*kTableA, 0, 3, 0.25, 0.45, true, true, false, false};
const Theme kFallback = {108, {{{45, 3}, {41, 2}, {48, 0}, {43, 0}, {45, 3}, {41, 2}, {48, 2}, {43, 0}}},
                         I::Bell, 9, &*kTableD, 0, 3, 0.3, 0.45, true, true, false, false};

// Semitones above the root for qualities 0 to 4: major, minor, major seventh, minor seventh and
// dominant seventh. Values outside that range are clamped to the nearest.
const std::vector<std::int32_t>& intervals(std::int32_t quality) {
  static const dori::Immortal<std::array<std::vector<std::int32_t>, 5>> table{std::array<std::vector<std::int32_t>, 5>{{
      {0, 4, 7},
      {0, 3, 7},
      {0, 4, 7, 11},
      {0, 3, 7, 10},
      {0, 4, 7, 10},
  }}};
  return (*table)[static_cast<std::size_t>(std::clamp(quality, 0, 4))];
}

// One row is one bar of eighths. A number above 0 starts a note of that many eighths, and 0 starts
// nothing: {3, 0, 0, 1, ...} is a note of three, then one of a single eighth. The number of rows
// must match the bound of the draw in generate_phrase.
constexpr std::array<std::array<std::int32_t, 8>, 6> kRhythms = {{
    {2, 0, 1, 1, 2, 0, 2, 0},
    {1, 1, 2, 0, 1, 1, 2, 0},
    {3, 0, 0, 1, 2, 0, 1, 1},
    {2, 0, 2, 0, 1, 1, 1, 1},
    {4, 0, 0, 0, 2, 0, 1, 1},
    {1, 0, 1, 1, 0, 1, 2, 0},
}};

constexpr std::int32_t kRest = -1;
// Semitones above the chord root for each eighth: 7 is the fifth and 12 the octave. render indexes
// the rows with bass_style unclamped, so a theme must keep it within 0 to 3.
constexpr std::array<std::array<std::int32_t, 8>, 4> kBass = {{
    {0, kRest, 0, 12, kRest, 0, 7, kRest},
    {0, kRest, 0, 0, kRest, 0, 12, kRest},
    {0, kRest, kRest, kRest, 7, kRest, kRest, kRest},
    {0, 0, 12, 0, 0, 12, 7, 0},
}};

bool minor(std::int32_t quality) { return quality == 1 || quality == 3; }

// The pentatonic notes of the chord root between MIDI 64 and 84, sorted.
std::vector<std::int32_t> candidates(const Chord& chord) {
  // Major and minor pentatonic steps. Root 45 with quality 1 ends up as 64, 67, 69, 72, 74, 76,
  // 79, 81 and 84.
  static constexpr std::array<std::int32_t, 5> kMajor = {0, 2, 4, 7, 9};
  static constexpr std::array<std::int32_t, 5> kMinor = {0, 3, 5, 7, 10};
  const auto& scale = minor(chord.quality) ? kMinor : kMajor;
  std::vector<std::int32_t> out;
  for (std::int32_t octave = -12; octave <= 12; ++octave) {
    for (const std::int32_t step : scale) {
      const std::int32_t n = chord.root + step + 12 * octave;
      if (n >= 64 && n <= 84) out.push_back(n);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// One generated phrase over `chord`, moving on from `previous`.
Phrase generate_phrase(const Chord& chord, java::Random& random, std::int32_t& previous) {
  // All draws come from one generator, so their number and order decide the tune; an extra draw
  // could change every later note.
  const auto& row = kRhythms[static_cast<std::size_t>(random.next_int_bounded(6))];
  const auto& tones = intervals(chord.quality);
  const auto notes = candidates(chord);
  Phrase phrase;
  for (std::int32_t e = 0; e < 8; ++e) {
    const std::int32_t length = row[static_cast<std::size_t>(e)];
    if (length == 0) continue;
    std::int32_t note = 0;
    // The first and fifth eighths, where each half of the bar begins, start from a chord tone; the
    // others move along the pentatonic list.
    if (e == 0 || e == 4) {
      note = chord.root + tones[static_cast<std::size_t>(random.next_int_bounded(static_cast<std::int32_t>(tones.size())))];
      while (note < previous - 6) note += 12;
      do {
        note -= 12;
      } while (note > previous + 6);
    } else {
      std::size_t nearest = 0;
      for (std::size_t i = 1; i < notes.size(); ++i) {
        if (std::abs(notes[i] - previous) < std::abs(notes[nearest] - previous)) nearest = i;
      }
      // The draw of 0 to 2, less 1, moves one step down, stays or moves one up. Signed arithmetic
      // lets a step below index 0 become -1, which the clamp brings back to 0.
      const auto moved = static_cast<std::int64_t>(nearest) + random.next_int_bounded(3) - 1;
      note = notes[static_cast<std::size_t>(std::clamp<std::int64_t>(moved, 0, static_cast<std::int64_t>(notes.size()) - 1))];
    }
    note = std::clamp(note, 64, 84);
    // Kept through the reference, so the next bar continues from this bar's last note.
    previous = note;
    phrase.push_back({e, note, length});
  }
  return phrase;
}

// MIDI 69 is 440 Hz and 12 more doubles it, so 81 gives 880.
double hz(double midi) { return 440 * std::pow(2.0, (midi - 69) / 12); }
double fraction(double phase) { return phase - std::floor(phase); }
double triangle(double phase) { return std::abs(fraction(phase) - 0.5) * 4 - 1; }
double seconds(std::int64_t i) { return static_cast<double>(i) / kRate; }
// A 4 ms attack.
double attack(std::int64_t i) { return std::min(1.0, static_cast<double>(i) / 88.2); }
// The faint late wobble of the bass and arpeggio, in cycles.
double wobble(std::int64_t i) { return i >= 3308 ? 0.003 * std::sin(kTau * 5.5 * seconds(i)) : 0.0; }

// The loop being built: layers add into it, cut at its end.
class Loop {
 public:
  explicit Loop(std::int64_t n) : dry_(static_cast<std::size_t>(n), 0.0) {}

  template <class Voice>
  void add(std::int64_t start, std::int64_t length, Voice&& voice) {
    const auto n = static_cast<std::int64_t>(dry_.size());
    // `voice` is called once per sample with i rising from 0, which voices that carry a phase or
    // filter between calls depend on. Sound past the loop's end is dropped, not wrapped to the
    // start.
    for (std::int64_t i = 0; i < length && start + i < n; ++i) dry_[static_cast<std::size_t>(start + i)] += voice(i);
  }
  std::vector<double>& dry() { return dry_; }

 private:
  std::vector<double> dry_;
};

// The pulse note of the arpeggio and the "pulse" instrument.
auto pulse_note(double f, std::int64_t length, double gain) {
  // Captured by value, since the voice is used after this function returns. The phase counts
  // cycles, and the wobble shifts only the reading of it, so the pitch does not drift. `length`
  // must cover every i that Loop::add passes: beyond it, pow would get a negative base and give
  // NaN.
  return [f, length, gain, phase = 0.0](std::int64_t i) mutable {
    const double value = fraction(phase + wobble(i)) < 0.125 ? 1.0 : -1.0;
    phase += f / kRate;
    return value * std::pow(1 - static_cast<double>(i) / static_cast<double>(length), 0.8) * attack(i) * gain;
  };
}

// A triangle with the wobble, falling linearly by `fall` over its length.
auto triangle_note(double f, std::int64_t length, double fall, double gain) {
  return [f, length, fall, gain, phase = 0.0](std::int64_t i) mutable {
    const double value = triangle(phase + wobble(i));
    phase += f / kRate;
    return value * attack(i) * (1 - fall * static_cast<double>(i) / static_cast<double>(length)) * gain;
  };
}

void play_melody_note(Loop& loop, Instrument instrument, std::int64_t start, std::int64_t length, double midi, double a) {
  const double f = hz(midi);
  const double w = kTau * f;
  const auto share = [length](std::int64_t i) { return static_cast<double>(i) / static_cast<double>(length); };
  switch (instrument) {
    case Instrument::Bell:
      // 1.6 times the given length lets the bell ring on into the next note. The upper partials
      // die faster than the fundamental, so the strike is bright and the tail plain.
      loop.add(start, static_cast<std::int64_t>(static_cast<double>(length) * 1.6), [&](std::int64_t i) {
        const double t = seconds(i);
        return (std::sin(w * t) + 0.45 * std::sin(2 * w * t) * std::exp(-6 * t) +
                0.25 * std::sin(3.01 * w * t) * std::exp(-9 * t)) *
               a * 0.9 * std::exp(-3.2 * t);
      });
      return;
    case Instrument::Flute:
      loop.add(start, length, [&, phase = 0.0](std::int64_t i) mutable {
        const double t = seconds(i);
        const double value = 0.85 * triangle(phase) + 0.3 * std::sin(kTau * phase);
        // After 0.12 s the pitch sways by 0.4 percent five times a second. Summing the phase,
        // rather than computing it from t, keeps the wave unbroken as the frequency changes.
        phase += (t > 0.12 ? f * (1 + 0.004 * std::sin(kTau * 5 * t)) : f) / kRate;
        return value * std::min(1.0, t / 0.05) * (1 - 0.35 * share(i)) * a;
      });
      return;
    case Instrument::Pluck:
      loop.add(start, length, [&, phase = 0.0](std::int64_t i) mutable {
        const double t = seconds(i);
        // The high part of each cycle narrows from 45 percent towards 25, so the tone changes
        // while the level dies away.
        const double value = fraction(phase) < 0.25 + 0.2 * std::exp(-12 * t) ? 1.0 : -1.0;
        phase += f / kRate;
        return value * a * 0.8 * std::exp(-7 * t);
      });
      return;
    case Instrument::Organ:
      loop.add(start, length, [&](std::int64_t i) {
        const double t = seconds(i);
        // Half the frequency, of which only the sign is used, adds a square wave an octave below
        // the note.
        const double low = std::sin(w * t / 2);
        const double sign = low > 0 ? 1.0 : (low < 0 ? -1.0 : 0.0);
        return (std::sin(w * t) + 0.5 * std::sin(2 * w * t) + 0.3 * std::sin(4 * w * t) + 0.15 * sign) * a * 0.55 *
               std::min(1.0, t / 0.03) * (1 - 0.2 * share(i));
      });
      return;
    case Instrument::Pulse: loop.add(start, length, pulse_note(f, length, a)); return;
  }
}

void kick(Loop& loop, std::int64_t start) {
  constexpr std::int64_t kLength = 2866;
  loop.add(start, kLength, [phase = 0.0](std::int64_t i) mutable {
    const double t = static_cast<double>(i) / kLength;
    // The pitch falls from 125 Hz to 45 Hz, summed into the phase so that the sweep is smooth.
    phase += (125 - 80 * t) / kRate;
    return std::sin(kTau * phase) * 0.32 * (1 - t);
  });
}

// A noise hit whose generator is seeded with its first sample's index.
void hit(Loop& loop, std::int64_t start, std::int64_t length, double k, double c, double g) {
  // y follows the noise, more closely for a larger k, and subtracting c * y takes out part of its
  // low end. Seeding by position makes a hit at the same place identical on every render.
  loop.add(start, length, [&, random = java::Random(start), y = 0.0](std::int64_t i) mutable {
    const double r = 2 * random.next_double() - 1;
    y = y + (r - y) * k;
    return ((r - c * y) * g) * (1 - static_cast<double>(i) / static_cast<double>(length));
  });
}

void drums(Loop& loop, std::int32_t pattern, std::int64_t bar, double beat, double eighth) {
  for (std::int32_t q = 0; q < 4; ++q) {
    // An eighth is half a beat, so at(eighth) falls midway to the next beat and at(1.5 * eighth)
    // three quarters of the way.
    const auto at = [&](double after) { return bar + static_cast<std::int64_t>(q * beat + after); };
    const bool odd = q == 1 || q == 3;  // the second and fourth beats
    switch (pattern) {
      case 1:
        if (q == 0) kick(loop, at(0));
        hit(loop, at(eighth), 661, 0.85, 0.15, 0.025);
        break;
      case 2:
        if (q == 0 || q == 2) kick(loop, at(0));
        if (q == 3) hit(loop, at(0), 3969, 0.2, 0.8, 0.05);
        break;
      case 3:
        if (q == 0 || q == 2) kick(loop, at(0));
        hit(loop, at(eighth), 1102, 0.4, 0.6, 0.05);
        hit(loop, at(1.5 * eighth), 661, 0.6, 0.4, 0.03);
        break;
      case 4:
        kick(loop, at(0));
        hit(loop, at(eighth), 882, 0.95, 0.05, 0.06);
        if (odd) hit(loop, at(0), 2646, 0.3, 0.7, 0.09);
        break;
      case 5:
        kick(loop, at(0));
        if (odd) hit(loop, at(0), 2205, 0.35, 0.65, 0.11);
        hit(loop, at(eighth), 551, 0.9, 0.1, 0.04);
        hit(loop, at(0), 441, 0.9, 0.1, 0.03);
        break;
      // Pattern 0 and unknown ones leave the bar without drums.
      default: return;
    }
  }
}

// Echo, mix, tone and the peak of 0.72.
Samples finish(std::vector<double>& dry, const Theme& theme, std::int64_t delay) {
  const auto n = static_cast<std::int64_t>(dry.size());
  std::vector<double> echo = dry;
  // In the first pass, reads across the seam find only dry sound; the second finds the echoes made
  // at the loop's end, so they carry over into its start when it repeats.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int64_t i = 0; i < n; ++i) {
      // C++ keeps the sign in %, hence the + n: with i 100, delay 1000 and n 50000, -900 becomes
      // 49100.
      const std::int64_t from = ((i - delay) % n + n) % n;
      echo[static_cast<std::size_t>(i)] = dry[static_cast<std::size_t>(i)] + 0.38 * echo[static_cast<std::size_t>(from)];
    }
  }
  double y = 0;
  // Starts above zero so that a silent loop is not divided by 0.
  double peak = 0.001;
  for (std::size_t i = 0; i < dry.size(); ++i) {
    // echo less dry is the echo alone: wet 0.4 mixes 0.4 of it with 0.88 of the dry sound.
    const double x = (echo[i] - dry[i]) * theme.wet + dry[i] * (1 - 0.3 * theme.wet);
    // A one-pole low-pass: y goes the `tone` share of the way to x, so a smaller tone sounds
    // duller.
    y = y + (x - y) * theme.tone;
    dry[i] = y;
    peak = std::max(peak, std::abs(y));
  }
  Samples out(dry.size());
  for (std::size_t i = 0; i < dry.size(); ++i) out[i] = static_cast<float>(dry[i] / peak * 0.72);
  return out;
}

Samples render(const Theme& theme) {
  // A bar is a whole number of samples. Note starts are worked out from the bar's start and
  // truncated one by one, so rounding does not add up along the loop.
  const std::int64_t bar_length = bar_samples(theme);
  const double eighth = static_cast<double>(bar_length) / 8;
  const double beat = static_cast<double>(bar_length) / 4;
  const double sixteenth = static_cast<double>(bar_length) / 16;
  const bool generated = theme.melody == nullptr;
  const auto melody = melody_bars(theme);
  Loop loop(16 * bar_length);
  for (std::int64_t b = 0; b < 16; ++b) {
    const Chord& chord = theme.chords[static_cast<std::size_t>(b % 8)];
    const auto& tones = intervals(chord.quality);
    const std::int64_t bar = b * bar_length;
    if (theme.pad) {
      const double gain = 0.5 * (theme.boss ? 0.035 : 0.045);
      for (const std::int32_t interval : tones) {
        const double f = hz(chord.root + interval + 12);
        loop.add(bar, bar_length, [&, p1 = 0.0, p2 = 0.0](std::int64_t i) mutable {
          const double t = static_cast<double>(i) / static_cast<double>(bar_length);
          // Rises over the first 30 percent of the bar and falls over the last quarter: t 0.15
          // gives 0.5 and t 0.9 gives 0.4. Being near zero at the bar lines avoids a click where
          // chords change.
          const double level = std::min(1.0, t / 0.3) * std::min(1.0, (1 - t) * 4);
          const double value = std::sin(kTau * p1) + 0.33 * std::sin(2 * kTau * p1) + std::sin(kTau * p2) +
                               0.33 * std::sin(2 * kTau * p2) + 0.15 * std::sin(3 * kTau * p2);
          p1 += 0.997 * f / kRate;
          p2 += 1.003 * f / kRate;
          return value * level * gain;
        });
      }
    }
    const auto& bass = kBass[static_cast<std::size_t>(theme.bass_style)];
    // 3.6 eighths nearly fill the four between the notes of bass style 2, which the long-bass
    // themes use; 0.85 leaves a gap between neighbouring eighths.
    const auto bass_length = static_cast<std::int64_t>((theme.long_bass ? 3.6 : 0.85) * eighth);
    for (std::int64_t e = 0; e < 8; ++e) {
      const std::int32_t offset = bass[static_cast<std::size_t>(e)];
      if (offset == kRest) continue;
      loop.add(bar + static_cast<std::int64_t>(static_cast<double>(e) * eighth), bass_length,
               triangle_note(hz(chord.root + offset), bass_length, 0.4, theme.long_bass ? 0.16 : 0.2));
    }
    if (theme.arpeggio) {
      const auto length = static_cast<std::int64_t>(0.6 * sixteenth);
      const auto count = static_cast<std::int64_t>(tones.size());
      for (std::int64_t k = 0; k < 16; ++k) {
        // Runs up the tones two octaves above the root, then three, in turn. With three tones, k =
        // 4 takes tone 4 % 3 = 1, and 4 / 3 = 1 is odd, so 36 is added.
        const double f = hz(chord.root + tones[static_cast<std::size_t>(k % count)] + ((k / count) % 2 == 0 ? 24 : 36));
        const std::int64_t start = bar + static_cast<std::int64_t>(static_cast<double>(k) * sixteenth);
        if (generated) {
          loop.add(start, length, pulse_note(f, length, theme.boss ? 0.04 : 0.024));
        } else {
          loop.add(start, length, triangle_note(f, length, 0.4, 0.018));
        }
      }
    }
    const double melody_gain = theme.boss ? 0.07 : (generated ? 0.055 : 0.05);
    for (const Note& note : melody[static_cast<std::size_t>(b)]) {
      // 0.92 shortens the note a little to part it from the next, and a boss melody sounds an
      // octave lower.
      play_melody_note(loop, theme.instrument, bar + static_cast<std::int64_t>(note.start * eighth),
                       static_cast<std::int64_t>(note.length * 0.92 * eighth), note.pitch - (theme.boss ? 12 : 0),
                       melody_gain);
    }
    drums(loop, theme.drums, bar, beat, eighth);
  }
  return finish(loop.dry(), theme, static_cast<std::int64_t>(1.5 * eighth));
}

}  // namespace

// Every name gives a theme, since unknown ones take kFallback; the reference is to a constant in
// this file.
const Theme& theme_for(std::string_view name) {
  if (name == "world" || name == "forest") return kForest;
  if (name == "ash") return kAsh;
  if (name == "cave") return kCave;
  if (name == "frost") return kFrost;
  if (name == "dungeon" || name == "crypt") return kCrypt;
  if (name == "foundry") return kFoundry;
  if (name == "spire") return kSpire;
  if (name == "boss0") return kBoss0;
  if (name == "boss1") return kBoss1;
  if (name == "boss2") return kBoss2;
  if (name == "snake") return kSnake;
  return kFallback;
}

// Four beats, cut down to a whole sample: a tempo of 120 gives two seconds' worth.
std::int64_t bar_samples(const Theme& theme) {
  return static_cast<std::int64_t>(4.0 * 60 / theme.tempo * kRate);
}

std::array<Phrase, 16> melody_bars(const Theme& theme) {
  std::array<Phrase, 16> bars;
  if (theme.melody != nullptr) {
    for (std::size_t b = 0; b < 16; ++b) bars[b] = (*theme.melody)[b % 8];
    return bars;
  }
  // The seed fixes the melody, so each call for a theme returns the same bars. 72 is the pitch the
  // first phrase moves on from.
  java::Random random(theme.seed);
  std::int32_t previous = 72;
  for (std::size_t b = 0; b < 8; ++b) {
    bars[b] = generate_phrase(theme.chords[b], random, previous);
    bars[b + 8] = bars[b];
  }
  // Clearing comes after generation, so later phrases keep their draws, and bars[8] and bars[9]
  // still hold the copies: the melody is absent from the first two bars but not from their repeat.
  if (!theme.boss) {
    bars[0].clear();
    bars[1].clear();
  }
  return bars;
}

}  // namespace music

Samples render_music(std::string_view name) { return music::render(music::theme_for(name)); }

}  // namespace dori_world::audio
