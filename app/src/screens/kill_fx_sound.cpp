/*
 * Plays kill-effect clips on detached threads, with a shared generation number deciding which may
 * go on. Each play or stop raises the number, and a running clip gives up once it no longer
 * matches its own. The thread reads the volume, scales the decoded samples, queues them on its own
 * device and counts how it ended.
 */
#include "dori/launcher/screens/kill_fx_sound.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dori/core/data/kill_fx.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/thread.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

// The wait between two checks, so a superseded clip notices within about 20 ms.
constexpr auto kPoll = std::chrono::milliseconds(20);


struct Counters {
  std::atomic<std::uint64_t> started{0}, finished{0}, superseded{0}, silent{0}, playing{0};
};
Counters& counters() {
  static Counters c;
  return c;
}

bool current(std::uint64_t generation) { return dori_ui::aura_fx::sound_generation().load() == generation; }

// The SDL audio subsystem and one output device, closed on every path.
class Device {
 public:
  Device() {
    // Starting, opening and closing audio all happen under the lock shared with the UI sounds.
    const std::lock_guard lock(dori_ui::ui_sounds::sdl_audio_lock());
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  ~Device() {
    const std::lock_guard lock(dori_ui::ui_sounds::sdl_audio_lock());
    if (id_ != 0) {
      SDL_ClearQueuedAudio(id_);
      SDL_CloseAudioDevice(id_);
    }
    // Balances only an init that succeeded, since SDL counts them.
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool open(const SDL_AudioSpec& format) {
    if (!started_) return false;
    const std::lock_guard lock(dori_ui::ui_sounds::sdl_audio_lock());
    id_ = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    return id_ != 0;
  }
  SDL_AudioDeviceID id() const { return id_; }

 private:
  bool started_ = false;
  SDL_AudioDeviceID id_ = 0;
};

struct WavBuffer {
  void operator()(Uint8* bytes) const { SDL_FreeWAV(bytes); }
};

enum class Ending { finished, superseded, silent };

Ending play(std::span<const unsigned char> wav, std::uint64_t generation, float volume) {
  SDL_AudioSpec format{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  // The 1 makes SDL free the source, also when loading fails.
  if (!source || !SDL_LoadWAV_RW(source, 1, &format, &raw, &length)) return Ending::silent;
  const std::unique_ptr<Uint8, WavBuffer> samples(raw);
  // The loop below reads native 16-bit samples; any other format ends as silent.
  if (format.format != AUDIO_S16SYS) return Ending::silent;
  auto* pcm = reinterpret_cast<Sint16*>(samples.get());
  for (Uint32 i = 0; i < length / 2; ++i) {
    // At volume 0.4 a sample of 10000 becomes 4000; the clamp keeps a volume above 1 from
    // overflowing.
    pcm[i] = static_cast<Sint16>(std::clamp(static_cast<float>(pcm[i]) * volume, -32768.0f, 32767.0f));
  }
  // SDL_QueueAudio works only on a device opened without a callback.
  format.callback = nullptr;
  Device device;
  if (!device.open(format)) return Ending::silent;
  // Loading and opening take time, so a newer sound may have come meanwhile.
  if (!current(generation)) return Ending::superseded;
  if (SDL_QueueAudio(device.id(), samples.get(), length) != 0) return Ending::silent;
  // SDL opens devices paused; nothing is heard before this.
  SDL_PauseAudioDevice(device.id(), 0);
  while (SDL_GetQueuedAudioSize(device.id()) > 0) {
    if (!current(generation)) return Ending::superseded;
    std::this_thread::sleep_for(kPoll);
  }
  return Ending::finished;
}

void run(std::span<const unsigned char> wav, std::uint64_t generation, float volume) {
  Counters& c = counters();
  const Ending ending = play(wav, generation, volume);
  (ending == Ending::finished ? c.finished : ending == Ending::superseded ? c.superseded : c.silent)++;
  SDL_TLSCleanup();  // SDL's error text of this thread
  // Lowered after the ending is counted, so a run does not drop out of all the counters in
  // between.
  c.playing--;
}

}  // namespace

std::optional<std::span<const unsigned char>> kill_fx_clip(std::string_view kind) {
  for (const KillFxClip& clip : kill_fx_clips()) {
    if (clip.kind == kind) return clip.wav;
  }
  return std::nullopt;
}

// A saved 0.5 plays at 0.4 and 1.0 at 0.8; 0.001 or less is mute.
float kill_fx_playback_volume(float saved) { return saved <= 0.001f ? 0.0f : 0.8f * saved; }

void stop_kill_fx_sound() { ++dori_ui::aura_fx::sound_generation(); }

void play_kill_fx_sound(std::string_view kind) {
  if (widgets::reduced_motion() || std::getenv("DORI_UI_HEADLESS") != nullptr) return;
  // Raised before the lookup, so even an unknown kind stops the clip now playing.
  const std::uint64_t generation = ++dori_ui::aura_fx::sound_generation();
  const std::optional<std::span<const unsigned char>> clip = kill_fx_clip(kind);
  if (!clip) return;
  Counters& c = counters();
  c.started++;
  // Counted before the thread exists, or its decrement could come first and wrap the unsigned
  // counter.
  c.playing++;
  // The saved volume is a file: it is read on the sound's own thread.
  const std::filesystem::path data_dir = app::app()->env().data_dir;
  if (!dori::thread::spawn_detached("kill-effect-sound", [wav = *clip, generation, data_dir] {
        run(wav, generation, kill_fx_playback_volume(dori_core::data::kill_fx::volume(data_dir)));
      })) {
    // No thread means run never executes, so its bookkeeping is done here.
    c.playing--;
    c.silent++;
  }
}

// The loads are separate, so the figures may not add up while a clip is starting or ending.
KillFxSoundCounts kill_fx_sound_counts() {
  const Counters& c = counters();
  return {c.started.load(), c.finished.load(), c.superseded.load(), c.silent.load(), c.playing.load()};
}

}  // namespace dori_launcher::screens::cosmetic_ui
