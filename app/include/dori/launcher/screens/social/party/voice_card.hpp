#pragma once
// The party body's left column: "Members", the voice controls (voice on or
// off, mute, deafen, speakers and microphone), the member rows, the invite
// picker and the party settings: "Leader tools" (share my mods, launch
// together) for the leader, "Party settings" (the sharing state, restoring
// one's own mods, following the leader's launches) for the others. Made
// anew with every rebuild; it keeps no state of its own.

#include <memory>
#include <optional>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party/view.hpp"

namespace dori_launcher::voice {
struct VoiceShared;
}

namespace dori_launcher::screens::social::party {

// The column in a scroll pane.
NodeId voice_card(dori_ui::ui::Ui& ui, const ViewPtr& view, const dori_core::Json& party);
// "Voice chat" over the status line and, with a voice state, its controls.
NodeId voice_box(dori_ui::ui::Ui& ui, const ViewPtr& view, const std::shared_ptr<voice::VoiceShared>& shared);

enum class VoiceSetting { Enabled, Muted, Deafened };
enum class Device { Speakers, Microphone };
inline constexpr const char* kSystemDefault = "System default";

// Sets one voice setting and queues the settings' save on the voice files'
// writer; while in voice the relay hears the new flags at once.
void set_voice_setting(const std::shared_ptr<voice::VoiceShared>& shared, VoiceSetting setting, bool on);
// The device by name ("System default": none); while in voice a changed
// device restarts the audio threads.
void set_device(const std::shared_ptr<voice::VoiceShared>& shared, Device device, const std::string& value);

// The sharing hint of the settings card.
std::string sharing_hint(const std::optional<dori_core::Json>& sync, bool leader);

}  // namespace dori_launcher::screens::social::party
