#include "ui_sounds/output.hpp"

#include "dori/ui/ui_sounds/sounds.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <memory>
#include <string>
#include <string_view>

namespace dori_ui::ui_sounds {

namespace {

void pull_samples(void* mixer, Uint8* stream, int length) {
  static_cast<Mixer*>(mixer)->mix({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
}

// ALSA's error handler type (alsa/error.h); the library is SDL's to load.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every error on standard error unless it has a handler:
// opening the default device without a sound card printed eight lines on
// every start. A failed open still reaches the caller as SDL's error text.
// The library SDL loaded is held loaded for the process, so that the
// handler outlives SDL's unloading of it.
struct Unload {
  void operator()(void* library) const { dlclose(library); }
};

void quiet_alsa_library() {
  static const std::unique_ptr<void, Unload> held = [] {
    std::unique_ptr<void, Unload> library(dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD));
    if (library) {
      if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library.get(), "snd_lib_error_set_handler"))) {
        set(&drop_alsa_error);
      }
    }
    return library;
  }();
}

}  // namespace

std::recursive_mutex& sdl_audio_lock() {
  static std::recursive_mutex lock;
  return lock;
}

void quiet_alsa() {
  if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::string_view(driver) == "alsa") {
    quiet_alsa_library();
  }
}

dori::Result<std::unique_ptr<Output>> Output::open_default() {
  auto output = std::make_unique<Output>(Private{});
  const std::lock_guard lock(sdl_audio_lock());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return dori::Error(std::string("no audio driver: ") + SDL_GetError());
  output->audio_started_ = true;
  quiet_alsa();
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = pull_samples;
  want.userdata = &output->mixer_;
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (output->device_ == 0) return dori::Error(std::string("no audio device: ") + SDL_GetError());
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

std::unique_ptr<Output> Output::unattached() { return std::make_unique<Output>(Private{}); }

void Output::release_thread_state() { SDL_TLSCleanup(); }

Output::~Output() {
  const std::lock_guard lock(sdl_audio_lock());
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace dori_ui::ui_sounds
