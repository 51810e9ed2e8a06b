#pragma once
// One change of the live voice settings, shared by every card that changes
// them: set under the lock, queued for its file, and handed to a running
// session; the writer of the voice files; and the device names those cards
// offer.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/voice/audio.hpp"
#include "dori/launcher/voice/config.hpp"
#include "dori/launcher/widgets/queued_edits.hpp"

namespace dori_launcher::voice {

struct VoiceShared;

// The voice files' writes (launcher-voice.json and the game's voice.json),
// one after another on "dori-voice-save" in the order they came; a read of
// a file through it sees the keys still on their way.
widgets::QueuedEdits<dori_core::Json>& file_writes();

// Lets `change` set the live record under the config lock, then, with the
// lock released, queues the record for the session's settings file on
// file_writes (a failed save is logged) and, while a connection is live,
// restarts the audio threads when a device changed and sends the new voice
// state. Gives the record after the change.
VoiceConfig change_config(const std::shared_ptr<VoiceShared>& shared, const std::function<void(VoiceConfig&)>& change);

// While a connection is live: restarts the audio threads when `before` and
// `after` name different devices, then sends the voice state.
void after_change(const std::shared_ptr<VoiceShared>& shared, const VoiceConfig& before, const VoiceConfig& after);

// The names of the devices of one direction in the device layer's order,
// unnamed devices skipped; none without a device layer or a list. Blocks:
// run it on a worker, whose share of the device layer it frees.
std::vector<std::string> device_names(const std::shared_ptr<AudioBackend>& audio, Direction direction);

}  // namespace dori_launcher::voice
