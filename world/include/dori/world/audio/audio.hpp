#pragma once
// The arcade's audio engine. The UI thread plays named effects, switches the
// music theme, sets volumes and flags and stops everything; an output thread
// pulls mono 16-bit samples at 22,050 Hz from the mixer in blocks of 512.
// Effects are synthesised on first use and kept; each theme change renders
// its loop on a short-lived thread of its own, and the mixer crossfades to
// it. Copies of the handle share one engine. Lock order: the mixer lock
// before the pending-loop lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/world/audio/locks.hpp"
#include "dori/world/audio/sfx.hpp"

namespace dori_world::audio {

inline constexpr std::size_t kBlock = 512;
inline constexpr std::size_t kMaxVoices = 12;

using SharedSamples = std::shared_ptr<const Samples>;

// One playing effect.
struct Voice {
  SharedSamples samples;
  double step = 1.0;  // read positions per output sample: 2.0 an octave up
  double position = 0;
  float gain = 1;
};

struct MixerSlot;
struct PendingSlot;

// All playing state, behind the mixer lock.
struct Mixer {
  struct Track {
    SharedSamples samples;
    std::size_t position = 0;
  };

  std::vector<Voice> voices;
  std::string theme;  // the theme last asked for
  std::array<std::int16_t, kBlock> block{};
  std::size_t block_read = kBlock;  // used up: the next read renders
  // Every name ever played; nothing for a name the synthesiser does not know.
  std::map<std::string, SharedSamples, std::less<>> sounds;
  std::optional<Track> track;
  SharedSamples next_track;
  float fade = 0;
  float music_volume = 0.35F;
  float sound_volume = 0.5F;
  float master = 1.0F;  // falls to 0 over 0.25 s after a stop
  bool active = false;
  bool sounds_on = true;
  bool music_on = true;
  bool silent = false;

  // Mixes the next block of 512 samples into `block` (the lock held).
  void render_block();
  // Fills `out` with the next mixed samples: first takes a finished loop
  // out of the pending slot (that lock alone), then mixes under the mixer
  // lock.
  static void fill(MixerSlot& mixer, PendingSlot& pending, std::span<std::int16_t> out);
};

struct MixerSlot {
  OrderedMutex lock{kMixerRank};
  Mixer mixer;
};

// A loop a render thread finished and the mixer has not taken yet.
struct PendingSlot {
  struct Loop {
    std::string theme;
    SharedSamples samples;
  };
  OrderedMutex lock{kPendingRank};
  std::optional<Loop> loop;
};

struct OutputRecord;
using Starter = std::function<void(OutputRecord)>;

struct StarterSlot {
  std::mutex lock;
  Starter starter;
};

// What an output thread plays from: the engine's shared parts and the
// number of this start of the output.
struct OutputRecord {
  std::shared_ptr<MixerSlot> mixer;
  std::shared_ptr<PendingSlot> pending;
  std::shared_ptr<StarterSlot> starter;
  std::shared_ptr<std::atomic<std::uint64_t>> generation;
  std::uint64_t number = 0;
};

class Audio {
 public:
  // A silent engine never starts its output.
  explicit Audio(bool silent);

  // The host's function that starts an output thread for a record.
  void set_output_starter(Starter starter);
  // Starts the output unless the engine is active or silent.
  void start_output();
  // Silences music and effects at once and lets the output run out.
  void stop_all();
  void set_music_volume(float volume);
  void set_sound_volume(float volume);
  void set_music_enabled(bool on);
  void set_sounds_enabled(bool on);
  float music_volume() const;
  float sound_volume() const;
  bool music_enabled() const;
  bool sounds_enabled() const;

  std::shared_ptr<MixerSlot> mixer;
  std::shared_ptr<PendingSlot> pending;
  std::shared_ptr<StarterSlot> starter;
  std::shared_ptr<std::atomic<std::uint64_t>> generation;  // counts the starts of the output
};

// Plays the named effect once at `volume`, `rate` 1.0 at its own pitch;
// only while effects are on and the output is active.
void play_sound(const Audio& audio, std::string_view name, float volume, double rate);

struct Music {
  // Switches the music to the named theme; the loop is rendered on its own
  // thread and crossfaded in when it is ready.
  static void set_theme(const Audio& audio, std::string_view name);
};

}  // namespace dori_world::audio
