#include "dori/launcher/voice/voice.hpp"

#include <algorithm>

namespace dori_launcher::voice {
namespace {

std::mutex g_slot_mutex;
std::shared_ptr<VoiceShared> g_slot;

}  // namespace

void SampleQueue::push(std::span<const float> samples, std::size_t bound, std::size_t kept) {
  // The room is taken by the first samples: a launcher that never talks
  // keeps none.
  if (samples_.capacity() == 0) samples_.reserve(std::max(kRoom, samples.size()));
  // The taken front makes room before the storage would grow.
  if (head_ > 0 && samples_.size() + samples.size() > samples_.capacity()) {
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  samples_.insert(samples_.end(), samples.begin(), samples.end());
  if (size() > bound) head_ = samples_.size() - std::min(kept, samples_.size());
}

bool SampleQueue::pop(std::span<float> out) {
  if (size() < out.size()) return false;
  std::copy_n(begin(), out.size(), out.begin());
  head_ += out.size();
  if (head_ == samples_.size()) clear();
  return true;
}

void SampleQueue::clear() {
  samples_.clear();
  head_ = 0;
}

std::shared_ptr<VoiceShared> current() {
  const std::lock_guard lock(g_slot_mutex);
  return g_slot;
}

bool install(std::shared_ptr<VoiceShared> state) {
  const std::lock_guard lock(g_slot_mutex);
  if (g_slot) return false;
  g_slot = std::move(state);
  return true;
}

std::uint8_t status(VoiceShared& shared) {
  const std::lock_guard lock(shared.config_mutex);
  std::uint8_t flags = 0;
  if (shared.config.muted) flags |= 1u;
  if (shared.config.deafened) flags |= 2u;
  if (shared.no_microphone.load()) flags |= 4u;
  return flags;
}

VoiceConfig config_snapshot(VoiceShared& shared) {
  const std::lock_guard lock(shared.config_mutex);
  return shared.config;
}

GateConfig gate_config(VoiceShared& shared) {
  const std::lock_guard lock(shared.config_mutex);
  const VoiceConfig& c = shared.config;
  return {c.muted, c.deafened, c.input_volume, c.auto_sensitivity, c.threshold, c.high_pass};
}

void set_status(VoiceShared& shared, std::string text) {
  const std::lock_guard lock(shared.status_mutex);
  shared.status = std::move(text);
}

bool set_status_while(VoiceShared& shared, std::string text, const std::atomic<bool>& alive) {
  const std::lock_guard lock(shared.status_mutex);
  if (!alive.load()) return false;
  shared.status = std::move(text);
  return true;
}

void set_status_text(VoiceShared& shared, std::string_view text) { set_status(shared, std::string(text)); }

std::string status_text(VoiceShared& shared) {
  const std::lock_guard lock(shared.status_mutex);
  return shared.status;
}

}  // namespace dori_launcher::voice
