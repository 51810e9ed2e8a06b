#include "ui_sounds/output.hpp"

#include "dori/ui/ui_sounds/sounds.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <memory>
#include <string>
#include <string_view>

namespace dori_ui::ui_sounds {

namespace {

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
  auto sink = audio::Sink::open_default({kRate, kChannels, 1024},
                                        [mixer = &output->mixer_](std::span<std::int16_t> out) { mixer->mix(out); });
  if (!sink) return sink.error();
  output->sink_ = std::move(sink.value());
  return output;
}

std::unique_ptr<Output> Output::unattached() { return std::make_unique<Output>(Private{}); }

void Output::release_thread_state() { audio::Sink::release_thread_state(); }

}  // namespace dori_ui::ui_sounds
