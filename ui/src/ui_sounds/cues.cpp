/*
 * Finds a family's cues in the embedded table and turns a cue's WAV bytes into samples; the sound
 * thread picks one of the indexes, then decodes that entry.
 */
#include "ui_sounds/cues.hpp"

#include <SDL.h>

#include <cstring>

namespace dori_ui::ui_sounds {

std::vector<std::size_t> family_entries(std::string_view family) {
  std::vector<std::size_t> out;
  const std::span<const Cue> table = cue_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view name = table[i].name;
    // The size test comes first and keeps name[family.size()] in range. For "click", "click_3"
    // matches (7 = 5 + 2) but "click_12" does not.
    const bool variant = name.size() == family.size() + 2 && name.starts_with(family) &&
                         name[family.size()] == '_' && name.back() >= '0' && name.back() <= '9';
    if (name == family || variant) out.push_back(i);
  }
  return out;
}

std::shared_ptr<const Samples> decode(std::span<const std::uint8_t> wav) {
  SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  if (!source) return nullptr;
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // Frees the source whatever the outcome.
  if (!SDL_LoadWAV_RW(source, 1, &spec, &buffer, &length)) return nullptr;
  const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, &SDL_FreeWAV);
  // A stereo frame is 4 bytes, so a partial last frame is refused; 8 bytes become 4 samples.
  if (spec.format != AUDIO_S16SYS || spec.channels != kChannels || spec.freq != kRate || length % 4 != 0) {
    return nullptr;
  }
  auto samples = std::make_shared<Samples>(length / 2);
  std::memcpy(samples->data(), owned.get(), length);
  return samples;
}

}  // namespace dori_ui::ui_sounds
