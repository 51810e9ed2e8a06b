#pragma once
// The state of the sound thread: the audio output, the variant choice, the
// decoded cues and the live players, one per cue entry.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dori/clock.hpp"
#include "ui_sounds/channel.hpp"
#include "ui_sounds/output.hpp"

namespace dori_ui::ui_sounds {

// Linear gain of every player: -9 dB.
inline constexpr float kVolume = 0.3548134f;
// An open output is closed after this long without messages and players;
// a failed open is retried no sooner.
inline constexpr std::chrono::seconds kIdle{30};

class SoundThread {
 public:
  using Opener = std::function<dori::Result<std::unique_ptr<Output>>()>;

  // Seeds the variant choice from the wall clock's sub-second nanoseconds.
  explicit SoundThread(Opener open = &Output::open_default);

  // Opens the output when none is open and no failed attempt is recent.
  void ensure_output();
  void handle(const Message& message);
  // After kIdle without messages: drops finished players, and with none
  // left closes the output and forgets the decoded cues.
  void on_idle();

  bool has_output() const { return output_ != nullptr; }
  Mixer* mixer() { return output_ ? &output_->mixer() : nullptr; }
  // The player of each entry that was started and not dropped.
  const std::unordered_map<std::string_view, Mixer::PlayerId>& players() const { return players_; }
  std::size_t decoded_count() const { return decoded_.size(); }

 private:
  // The family's entry to play: never the last one played while another
  // exists; none for an unknown family.
  std::optional<std::size_t> pick(std::string_view family);

  Opener open_;
  std::unique_ptr<Output> output_;
  std::optional<dori::clock::WallTime> failed_at_;
  std::uint64_t random_ = 1;
  std::unordered_map<std::string, std::size_t> last_;
  std::unordered_map<std::string_view, std::shared_ptr<const Samples>> decoded_;
  std::unordered_map<std::string_view, Mixer::PlayerId> players_;
};

// The body of the "dori-ui-sounds" thread: plays what the channel brings
// until it is closed.
void start(const std::shared_ptr<Channel>& channel);

}  // namespace dori_ui::ui_sounds
