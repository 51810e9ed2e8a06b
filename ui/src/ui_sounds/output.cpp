#include "ui_sounds/output.hpp"

#include <SDL.h>

#include <string>

namespace dori_ui::ui_sounds {

namespace {

void pull_samples(void* mixer, Uint8* stream, int length) {
  static_cast<Mixer*>(mixer)->mix({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
}

}  // namespace

dori::Result<std::unique_ptr<Output>> Output::open_default() {
  auto output = std::make_unique<Output>(Private{});
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return dori::Error(std::string("no audio driver: ") + SDL_GetError());
  output->audio_started_ = true;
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
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace dori_ui::ui_sounds
