#pragma once
// The players of the sound output: each plays one cue once at its own
// volume; the output's callback mixes the playing ones into its buffer.
// Safe to use from the sound thread while the audio thread mixes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "ui_sounds/cues.hpp"

namespace dori_ui::ui_sounds {

class Mixer {
 public:
  using PlayerId = std::uint64_t;

  // A new player that starts the samples at once.
  PlayerId start(std::shared_ptr<const Samples> samples, float volume);
  // Drops the player, which stops it.
  void stop(PlayerId id);
  // Whether the player has played all of its samples (or is gone).
  bool finished(PlayerId id) const;
  // The players that still sound.
  std::size_t playing() const;
  // Fills `out` (interleaved stereo) with the sum of the players; silence
  // when none plays. Finished players stay until stopped.
  void mix(std::span<std::int16_t> out);

 private:
  struct Player {
    std::shared_ptr<const Samples> samples;
    std::size_t position = 0;
    float volume = 1;
  };

  mutable std::mutex mutex_;
  std::unordered_map<PlayerId, Player> players_;
  PlayerId next_ = 1;
  std::vector<float> sum_;  // the mix before clamping, kept between calls
};

}  // namespace dori_ui::ui_sounds
