// The voice devices through SDL: its device lists and default devices, and
// streams opened at the device's own rate, channels and sample format.

#include <SDL.h>

#include <mutex>

#include "dori/launcher/voice/audio.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher::voice {
namespace {

using dori_ui::ui_sounds::sdl_audio_lock;

// SDL's audio subsystem, started for as long as one of these lives (SDL
// counts the starts).
class AudioSubsystem {
 public:
  AudioSubsystem() {
    const std::lock_guard lock(sdl_audio_lock());
    dori_ui::app::keep_process_signals();
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started_) dori_ui::ui_sounds::quiet_alsa();
  }
  ~AudioSubsystem() {
    const std::lock_guard lock(sdl_audio_lock());
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

SampleFormat format_of(SDL_AudioFormat format) {
  switch (format) {
    case AUDIO_F32SYS: return SampleFormat::F32;
    case AUDIO_S16SYS: return SampleFormat::S16;
    case AUDIO_S32SYS: return SampleFormat::S32;
    case AUDIO_U16SYS: return SampleFormat::U16;
    default: return SampleFormat::Other;
  }
}

SDL_AudioFormat sdl_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::S16: return AUDIO_S16SYS;
    case SampleFormat::S32: return AUDIO_S32SYS;
    case SampleFormat::U16: return AUDIO_U16SYS;
    case SampleFormat::F32:
    case SampleFormat::Other: break;
  }
  return AUDIO_F32SYS;
}

// A spec with no rate, channels or format is one the driver did not report.
std::optional<StreamConfig> config_of(const SDL_AudioSpec& spec) {
  if (spec.freq <= 0 || spec.channels == 0 || spec.format == 0) return std::nullopt;
  return StreamConfig{static_cast<std::uint32_t>(spec.freq), spec.channels, format_of(spec.format)};
}

// About 10 ms per buffer (the smallest power of two frames at or above it).
// SDL's own choice, some 46 ms, is more than a member's 40 ms start level:
// every speaker buffer would run a member's queue dry.
Uint16 buffer_frames(std::uint32_t rate) {
  std::uint32_t frames = 64;
  while (frames < rate / 100 && frames < 8192) frames *= 2;
  return static_cast<Uint16>(frames);
}

class SdlStream final : public AudioStream {
 public:
  SdlStream(std::unique_ptr<AudioSubsystem> audio, StreamData data)
      : audio_(std::move(audio)), data_(std::move(data)) {}
  ~SdlStream() override {
    const std::lock_guard lock(sdl_audio_lock());
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }
  SdlStream(const SdlStream&) = delete;
  SdlStream& operator=(const SdlStream&) = delete;

  bool open(Direction direction, const AudioDevice& device, const StreamConfig& config) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(config.rate);
    want.samples = buffer_frames(config.rate);
    want.format = sdl_format(config.format);
    want.channels = static_cast<Uint8>(std::min<std::uint16_t>(config.channels, 255));
    want.callback = &SdlStream::feed;
    want.userdata = this;
    const char* name = device.name ? device.name->c_str() : nullptr;
    device_ = SDL_OpenAudioDevice(name, direction == Direction::Input ? 1 : 0, &want, nullptr, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool lost() override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

 private:
  static void SDLCALL feed(void* self, Uint8* stream, int length) {
    static_cast<SdlStream*>(self)->data_(stream, static_cast<std::size_t>(length));
  }

  std::unique_ptr<AudioSubsystem> audio_;
  StreamData data_;
  SDL_AudioDeviceID device_ = 0;
};

class SdlAudio final : public AudioBackend {
 public:
  std::optional<std::vector<AudioDevice>> devices(Direction direction) override {
    const std::lock_guard lock(sdl_audio_lock());
    const AudioSubsystem audio;
    if (!audio.started()) return std::nullopt;
    const int capture = direction == Direction::Input ? 1 : 0;
    const int count = SDL_GetNumAudioDevices(capture);
    if (count < 0) return std::nullopt;
    std::vector<AudioDevice> out;
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, capture);
      AudioDevice device;
      if (name != nullptr) device.name = name;
      SDL_AudioSpec spec{};
      if (SDL_GetAudioDeviceSpec(i, capture, &spec) == 0) device.config = config_of(spec);
      out.push_back(std::move(device));
    }
    return out;
  }

  std::optional<AudioDevice> default_device(Direction direction) override {
    const std::lock_guard lock(sdl_audio_lock());
    const AudioSubsystem audio;
    if (!audio.started()) return std::nullopt;
    char* name = nullptr;
    SDL_AudioSpec spec{};
    // Drivers without the query open their default under no name.
    if (SDL_GetDefaultAudioInfo(&name, &spec, direction == Direction::Input ? 1 : 0) != 0) return AudioDevice{};
    AudioDevice device;
    if (name != nullptr) {
      device.name = name;
      SDL_free(name);
    }
    device.config = config_of(spec);
    return device;
  }

  std::unique_ptr<AudioStream> open(Direction direction, const AudioDevice& device, const StreamConfig& config,
                                    StreamData data) override {
    const std::lock_guard lock(sdl_audio_lock());
    auto audio = std::make_unique<AudioSubsystem>();
    if (!audio->started() || config.format == SampleFormat::Other) return nullptr;
    auto stream = std::make_unique<SdlStream>(std::move(audio), std::move(data));
    if (!stream->open(direction, device, config)) return nullptr;
    return stream;
  }

  // SDL keeps its error text per thread.
  void release_thread() override { SDL_TLSCleanup(); }
};

}  // namespace

std::shared_ptr<AudioBackend> sdl_audio() { return std::make_shared<SdlAudio>(); }

}  // namespace dori_launcher::voice
