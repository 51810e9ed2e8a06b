/*
 * Runs the sound thread: the loop in start() passes each message to handle(), which opens the
 * output if needed, picks a variant, decodes it once and starts a player. With an output open, 30
 * s without messages lead to on_idle(); without one, the loop waits with no limit. SoundThread has
 * no lock of its own, as one thread drives it; only the mixer is shared with the audio callback.
 */
#include "ui_sounds/sound_thread.hpp"

#include <vector>

namespace dori_ui::ui_sounds {

namespace {

std::uint64_t seed() {
  const auto since_epoch = dori::clock::wall_now().time_since_epoch();
  if (since_epoch.count() < 0) return 1;
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // The low bit is set because xorshift can never leave zero.
  return static_cast<std::uint64_t>(nanos % 1'000'000'000) | 1;
}

std::uint64_t xorshift(std::uint64_t& x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

}  // namespace

SoundThread::SoundThread(Opener open) : open_(std::move(open)), random_(seed()) {}

void SoundThread::ensure_output() {
  // Stays set when the open fails, so mouse moves send no more warm-ups; the next sound request is
  // what tries again.
  warm_flag().store(true, std::memory_order_relaxed);
  if (output_) return;
  const dori::clock::WallTime now = dori::clock::wall_now();
  if (failed_at_ && (now < *failed_at_ || now - *failed_at_ < kIdle)) return;
  dori::Result<std::unique_ptr<Output>> opened = open_();
  if (opened.ok()) {
    output_ = std::move(opened.value());
    failed_at_.reset();
  } else {
    // Silent: the next message 30 s on tries again.
    failed_at_ = now;
  }
}

std::optional<std::size_t> SoundThread::pick(std::string_view family) {
  std::vector<std::size_t> candidates = family_entries(family);
  if (candidates.empty()) return std::nullopt;
  const std::string key(family);
  if (const auto last = last_.find(key); last != last_.end() && candidates.size() >= 2) {
    // Done only with two or more candidates, so one is always left and the modulo below never
    // divides by zero. From {3, 4, 5} with 4 played last, the choice is 3 or 5.
    std::erase(candidates, last->second);
  }
  const std::size_t chosen = candidates[xorshift(random_) % candidates.size()];
  last_[key] = chosen;
  return chosen;
}

void SoundThread::handle(const Message& message) {
  ensure_output();
  if (message.kind == Message::Kind::WarmUp || !output_) return;
  const std::string_view family = message.kind == Message::Kind::LauncherStart ? "launcher_start" : message.family;
  const std::optional<std::size_t> entry = pick(family);
  if (!entry) return;
  const Cue& cue = cue_table()[*entry];
  std::shared_ptr<const Samples>& samples = decoded_[cue.name];
  if (!samples) samples = decode(cue.wav);
  if (!samples) {
    // The lookup above inserted an empty slot; removing it keeps decoded_ to cues that did decode.
    decoded_.erase(cue.name);
    return;
  }
  Mixer& mixer = output_->mixer();
  const Mixer::PlayerId player = mixer.start(samples, kVolume);
  // One player per cue name: a repeated cue starts afresh and its earlier player is cut off.
  if (const auto old = players_.find(cue.name); old != players_.end()) mixer.stop(old->second);
  players_[cue.name] = player;
}

void SoundThread::on_idle() {
  if (!output_) return;
  Mixer& mixer = output_->mixer();
  std::erase_if(players_, [&](const auto& entry) {
    if (!mixer.finished(entry.second)) return false;
    mixer.stop(entry.second);
    return true;
  });
  // A player still sounding keeps the output open, since its id means something only in this
  // output's mixer.
  if (!players_.empty()) return;
  decoded_.clear();
  output_.reset();
  warm_flag().store(false, std::memory_order_relaxed);
}

void start(const std::shared_ptr<Channel>& channel) {
  // Declared before the SoundThread so that it is destroyed after it: SDL's thread state goes once
  // the output has closed.
  struct ThreadEnd {
    ~ThreadEnd() { Output::release_thread_state(); }
  } thread_end;
  SoundThread sounds;
  sounds.ensure_output();
  for (;;) {
    const Channel::Received received =
        channel->receive(sounds.has_output() ? std::optional<std::chrono::milliseconds>(kIdle) : std::nullopt);
    if (std::holds_alternative<Channel::Closed>(received)) return;
    if (std::holds_alternative<Channel::Timeout>(received)) {
      sounds.on_idle();
      continue;
    }
    sounds.handle(std::get<Message>(received));
  }
}

}  // namespace dori_ui::ui_sounds
