/*
 * Plays a kill effect's clip on a detached thread of its own, with a generation number shared with
 * aura_fx as the means of cancelling. Starting or stopping a sound raises the number; a running
 * thread compares it with the value it was started with and gives up once they differ. Counters
 * follow each started clip to one of three endings.
 */
#include "dori/launcher/screens/cosmetics/kill_fx_sound.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "dori/core/data/kill_fx.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/thread.hpp"
#include "dori/ui/audio/sink.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

// The wait between two looks at the generation, so an outdated clip can sound about this much
// longer.
constexpr auto kPoll = std::chrono::milliseconds(20);

struct Counters {
  // With no play in the middle of its bookkeeping, started equals finished + superseded + silent +
  // playing.
  std::atomic<std::uint64_t> started{0}, finished{0}, superseded{0}, silent{0}, playing{0};
};
Counters& counters() {
  static Counters c;
  return c;
}

bool current(std::uint64_t generation) { return dori_ui::aura_fx::sound_generation().load() == generation; }

struct WavBuffer {
  void operator()(Uint8* bytes) const { SDL_FreeWAV(bytes); }
};

// The clip's samples, handed to the sink's callback from the first on.
struct Clip {
  // Filled before the sink opens and left unchanged afterwards, so the audio thread reads it
  // without a lock; only `next` is shared while playing.
  std::vector<std::int16_t> samples;
  std::atomic<std::size_t> next{0};

  // On SDL's audio thread: the next samples, then silence.
  void pull(std::span<std::int16_t> out) {
    // With 2500 samples and spans of 1024, the third pull starts at 2048, copies 452 and fills 572
    // with silence; later pulls are all silence.
    const std::size_t from = std::min(next.load(), samples.size());
    const std::size_t count = std::min(out.size(), samples.size() - from);
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(from), count, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), std::int16_t{0});
    next.store(from + count);
  }
  bool played() const { return next.load() >= samples.size(); }
};

enum class Ending { finished, superseded, silent };

Ending play(std::span<const unsigned char> wav, std::uint64_t generation, float volume) {
  SDL_AudioSpec format{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  // The 1 has SDL close the source, on failure as well.
  if (!source || !SDL_LoadWAV_RW(source, 1, &format, &raw, &length)) return Ending::silent;
  const std::unique_ptr<Uint8, WavBuffer> bytes(raw);
  // The samples are read as native 16-bit numbers below, with no conversion, so another format
  // ends silent.
  if (format.format != AUDIO_S16SYS) return Ending::silent;
  const auto clip = std::make_shared<Clip>();
  const auto* pcm = reinterpret_cast<const Sint16*>(bytes.get());
  // `length` counts bytes, two to a sample; the channels stay interleaved.
  clip->samples.reserve(length / 2);
  for (Uint32 i = 0; i < length / 2; ++i) {
    // A volume above 1 can leave the 16-bit range: 30000 at 1.2 gives 36000, held at 32767.
    clip->samples.push_back(
        static_cast<std::int16_t>(std::clamp(static_cast<float>(pcm[i]) * volume, -32768.0f, 32767.0f)));
  }
  // A clip outdated while it was decoded ends here, before a device is opened for it.
  if (!current(generation)) return Ending::superseded;
  const auto sink = dori_ui::audio::Sink::open_default({format.freq, format.channels, 1024},
                                                       [clip](std::span<std::int16_t> out) { clip->pull(out); });
  if (!sink) return Ending::silent;
  // Every sample handed to the device: the last buffer plays out as the sink closes.
  while (!clip->played()) {
    if (!current(generation)) return Ending::superseded;
    std::this_thread::sleep_for(kPoll);
  }
  return Ending::finished;
}

void run(std::span<const unsigned char> wav, std::uint64_t generation, float volume) {
  Counters& c = counters();
  const Ending ending = play(wav, generation, volume);
  (ending == Ending::finished ? c.finished : ending == Ending::superseded ? c.superseded : c.silent)++;
  dori_ui::audio::Sink::release_thread_state();
  // Lowered last, after the ending is counted and the thread's audio state released.
  c.playing--;
}

}  // namespace

std::optional<std::span<const unsigned char>> kill_fx_clip(std::string_view kind) {
  for (const KillFxClip& clip : kill_fx_clips()) {
    if (clip.kind == kind) return clip.wav;
  }
  return std::nullopt;
}

// A saved 0.5 plays at 0.4. Up to 0.001 counts as mute, yet the clip still runs its full length at
// volume 0.
float kill_fx_playback_volume(float saved) { return saved <= 0.001f ? 0.0f : 0.8f * saved; }

void stop_kill_fx_sound() { ++dori_ui::aura_fx::sound_generation(); }

void play_kill_fx_sound(std::string_view kind) {
  if (widgets::reduced_motion() || std::getenv("DORI_UI_HEADLESS") != nullptr) return;
  // Raised before the clip is looked up, so an unknown kind still ends the sound now playing; the
  // return above leaves that sound alone.
  const std::uint64_t generation = ++dori_ui::aura_fx::sound_generation();
  const std::optional<std::span<const unsigned char>> clip = kill_fx_clip(kind);
  if (!clip) return;
  Counters& c = counters();
  c.started++;
  c.playing++;
  // The saved volume is a file: it is read on the sound's own thread.
  const std::filesystem::path data_dir = app::app()->env().data_dir;
  // The thread gets a span, not a copy, so the clip's bytes must outlive it.
  if (!dori::thread::spawn_detached("kill-effect-sound", [wav = *clip, generation, data_dir] {
        run(wav, generation, kill_fx_playback_volume(dori_core::data::kill_fx::volume(data_dir)));
      })) {
    // `run` never starts in this case, so the play is settled here as silent.
    c.playing--;
    c.silent++;
  }
}

// Each counter is loaded by itself, so a sound ending meanwhile can make the figures disagree by
// one.
KillFxSoundCounts kill_fx_sound_counts() {
  const Counters& c = counters();
  return {c.started.load(), c.finished.load(), c.superseded.load(), c.silent.load(), c.playing.load()};
}

}  // namespace dori_launcher::screens::cosmetic_ui
