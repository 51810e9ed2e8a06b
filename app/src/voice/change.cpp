/*
 * Applies an edit to the voice settings in memory, queues the save and brings a live session in
 * line with the result. change_config edits under config_mutex, hands the file work to file_writes
 * and then calls after_change, which acts only while a connection exists. Device names are
 * gathered separately from the audio backend.
 */
#include "dori/launcher/voice/change.hpp"

#include <mutex>
#include <optional>

#include "dori/launcher/common/log.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/net/voice/crypto.hpp"

namespace dori_launcher::voice {

void after_change(const std::shared_ptr<VoiceShared>& shared, const VoiceConfig& before, const VoiceConfig& after) {
  if (!shared) return;
  {
    const std::lock_guard lock(shared->connection_mutex);
    if (!shared->connection) return;
  }
  if (before.input_device != after.input_device || before.output_device != after.output_device) {
    start_threads(shared);
  }
  // The lock was free while the threads started, so the connection may have gone since the first
  // check.
  const std::lock_guard lock(shared->connection_mutex);
  if (!shared->connection) return;
  dori_net::voice::crypto::send_state(*shared->connection, status(*shared));
}

widgets::QueuedEdits<dori_core::Json>& file_writes() {
  static widgets::QueuedEdits<dori_core::Json> writes("dori-voice-save");
  return writes;
}

VoiceConfig change_config(const std::shared_ptr<VoiceShared>& shared, const std::function<void(VoiceConfig&)>& change) {
  if (!shared) return {};
  VoiceConfig before;
  VoiceConfig after;
  {
    const std::lock_guard lock(shared->config_mutex);
    before = shared->config;
    // Runs under config_mutex, so the edit and both snapshots form one step for others who take
    // the lock.
    change(shared->config);
    after = shared->config;
  }
  // Both callbacks hold their own copy of the new settings; a failed save is only logged and the
  // change stays in effect.
  file_writes().queue(
      shared->settings_path, [after](dori_core::Json& stored) { set_config_keys(after, stored); },
      [path = shared->settings_path, after] {
        if (const dori::Status saved = save_settings(path, after); !saved) {
          log_warn("[voice] couldn't save the voice settings", saved.error());
        }
      });
  after_change(shared, before, after);
  return after;
}

std::vector<std::string> device_names(const std::shared_ptr<AudioBackend>& audio, Direction direction) {
  std::vector<std::string> names;
  if (!audio) return names;
  const auto listed = audio->devices(direction);
  // The worker ends after its task: what the device layer kept for it
  // (SDL's error text) goes now.
  audio->release_thread();
  if (!listed) return names;
  for (const AudioDevice& d : *listed) {
    if (d.name) names.push_back(*d.name);
  }
  return names;
}

}  // namespace dori_launcher::voice
