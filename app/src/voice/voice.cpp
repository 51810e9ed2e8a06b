#include "dori/launcher/voice/voice.hpp"

namespace dori_launcher::voice {
namespace {

std::mutex g_slot_mutex;
std::shared_ptr<VoiceShared> g_slot;

}  // namespace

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

void set_status(VoiceShared& shared, std::string text) {
  const std::lock_guard lock(shared.status_mutex);
  shared.status = std::move(text);
}

void set_status_text(VoiceShared& shared, std::string_view text) { set_status(shared, std::string(text)); }

std::string status_text(VoiceShared& shared) {
  const std::lock_guard lock(shared.status_mutex);
  return shared.status;
}

}  // namespace dori_launcher::voice
