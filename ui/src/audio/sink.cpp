/*
 * Opens the default SDL audio device and hands its buffers to the pull function given at opening;
 * opening and closing both hold the process's SDL audio lock.
 */
#include "dori/ui/audio/sink.hpp"

#include <SDL.h>

#include <mutex>
#include <string>

#include "dori/ui/app/run.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_ui::audio {

void Sink::pull_samples(void* sink, std::uint8_t* stream, int length) {
  // SDL counts `length` in bytes, the pull function in 16-bit samples over all channels: 4096
  // bytes are 2048 samples.
  static_cast<Sink*>(sink)->pull_({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
}

dori::Result<std::unique_ptr<Sink>> Sink::open_default(Format format, Pull pull, const std::atomic<bool>* cancel) {
  // Declared before the lock, so that an error return frees the lock first and ~Sink can then take
  // it to undo what was started.
  auto sink = std::make_unique<Sink>(Private{}, std::move(pull));
  const std::lock_guard lock(ui_sounds::sdl_audio_lock());
  if (cancel && cancel->load()) return dori::Error(std::string("cancelled"));
  app::keep_process_signals();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return dori::Error(std::string("no audio driver: ") + SDL_GetError());
  sink->audio_started_ = true;
  ui_sounds::quiet_alsa();
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = static_cast<Uint16>(format.samples);
  want.callback = &Sink::pull_samples;
  want.userdata = sink.get();
  sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (sink->device_ == 0) return dori::Error(std::string("no audio device: ") + SDL_GetError());
  // SDL opens a device paused; the callback runs from here on.
  SDL_PauseAudioDevice(sink->device_, 0);
  return sink;
}

void Sink::release_thread_state() { SDL_TLSCleanup(); }

Sink::~Sink() {
  const std::lock_guard lock(ui_sounds::sdl_audio_lock());
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace dori_ui::audio
