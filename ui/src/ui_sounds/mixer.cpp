/*
 * Keeps the players in a map and sums them into the output buffer on request. Each method takes
 * the mutex, so starting and stopping never overlap a mix. Positions count single samples, not
 * stereo frames.
 */
#include "ui_sounds/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace dori_ui::ui_sounds {

Mixer::PlayerId Mixer::start(std::shared_ptr<const Samples> samples, float volume) {
  std::lock_guard lock(mutex_);
  const PlayerId id = next_++;
  players_.emplace(id, Player{std::move(samples), 0, volume});
  return id;
}

void Mixer::stop(PlayerId id) {
  std::lock_guard lock(mutex_);
  players_.erase(id);
}

bool Mixer::finished(PlayerId id) const {
  std::lock_guard lock(mutex_);
  const auto it = players_.find(id);
  return it == players_.end() || it->second.position >= it->second.samples->size();
}

std::size_t Mixer::playing() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(players_.begin(), players_.end(), [](const auto& entry) {
    return entry.second.position < entry.second.samples->size();
  }));
}

void Mixer::mix(std::span<std::int16_t> out) {
  std::lock_guard lock(mutex_);
  sum_.assign(out.size(), 0.0f);
  for (auto& [id, player] : players_) {
    const Samples& samples = *player.samples;
    // The inner min keeps the unsigned subtraction from wrapping. With 10 samples, position 8 and
    // a buffer of 4, count is 2 and the rest stays silent.
    const std::size_t count = std::min(out.size(), samples.size() - std::min(player.position, samples.size()));
    for (std::size_t i = 0; i < count; ++i) sum_[i] += player.volume * samples[player.position + i];
    player.position += count;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Clamped once, after all players are added: 40000 becomes 32767 instead of wrapping to a
    // negative sample.
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(sum_[i], -32768.0f, 32767.0f)));
  }
}

}  // namespace dori_ui::ui_sounds
