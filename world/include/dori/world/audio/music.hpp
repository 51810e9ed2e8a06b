#pragma once
// The arcade's music: each theme a seamless loop of 16 bars rendered from a
// short description (tempo, eight chords, an instrument, a melody fixed or
// drawn from the theme's seed, bass, drums, echo and tone). Rendering takes
// seconds and is deterministic; any thread may call it.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dori/world/audio/sfx.hpp"

namespace dori_world::audio {

// The loop of the named theme ("forest", "cave", "boss0", "snake"...);
// unknown names get the fallback theme.
Samples render_music(std::string_view name);

namespace music {

enum class Instrument { Bell, Flute, Pluck, Organ, Pulse };

struct Chord {
  std::int32_t root;     // a MIDI note, 69 = 440 Hz
  std::int32_t quality;  // 0 major, 1 minor, 2 major 7th, 3 minor 7th, 4 dominant 7th
};

// A melody note: start and length in eighths of its bar, a MIDI pitch.
struct Note {
  std::int32_t start;
  std::int32_t pitch;
  std::int32_t length;
  bool operator==(const Note&) const = default;
};
using Phrase = std::vector<Note>;
using PhraseTable = std::array<Phrase, 8>;

struct Theme {
  std::int32_t tempo;
  std::array<Chord, 8> chords;
  Instrument instrument;
  std::int64_t seed;
  const PhraseTable* melody;  // null: generated from the seed
  std::int32_t bass_style;    // 0 to 3
  std::int32_t drums;         // 0 none, 1 to 5
  double wet;
  double tone;
  bool pad;
  bool arpeggio;
  bool long_bass;
  bool boss;
};

// The description a name plays ("world" is "forest", "dungeon" is "crypt").
const Theme& theme_for(std::string_view name);
// Samples in one bar: 4 beats at the tempo, rounded down.
std::int64_t bar_samples(const Theme& theme);
// The melody of each of the 16 bars, before the instrument plays it (bars
// without melody are empty).
std::array<Phrase, 16> melody_bars(const Theme& theme);

}  // namespace music

}  // namespace dori_world::audio
