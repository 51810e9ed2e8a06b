#pragma once
// The party section of the Friends page's Party column: its root and
// record, the party listener that rebuilds it on every party change, the
// social listener that builds its invite chips again as the friends change,
// and the "party-voice-poll" thread that keeps the voice status line and the
// speaking glow of the member rings current. The section lives as long as
// its root; once shown and taken out of the window, its listeners go and
// the poll ends.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party/view.hpp"
#include "dori/ui/app/mailbox.hpp"

namespace dori_net::social {
class Social;
}
namespace dori_launcher::voice {
struct VoiceShared;
}

namespace dori_launcher::screens::social::party {

// Builds the section (its first rebuild included) and gives its root.
NodeId build(dori_ui::ui::Ui& ui);

// The voice status line: "Voice chat isn't running" without a voice
// state, else a copy of its status text. Any thread.
std::string voice_status_text();
std::string voice_status_text(const std::shared_ptr<voice::VoiceShared>& shared);

// What the poll thread works with.
struct PollRecord {
  dori_ui::app::Wake wake;
  std::shared_ptr<std::atomic<bool>> alive;
  std::shared_ptr<dori_net::social::Social> social;
  NodeId root;
  // The voice state of the process (it may appear later than the section).
  std::function<std::shared_ptr<voice::VoiceShared>()> voice;
};

// The body of "party-voice-poll": runs until `alive` is cleared.
void poll_voice(const PollRecord& record);

// The poll's UI tasks: the voice line's text, and the speaking set with
// the glow of every ring. Nothing once the section is gone.
void apply_voice_status(dori_ui::ui::Ui& ui, NodeId root, const std::string& text);
void apply_speaking(dori_ui::ui::Ui& ui, NodeId root, std::set<std::string> speaking);

// The poll's rules, for its tests.
// A member object of the party's "members" has a "voiceState" object whose
// "connected" is true.
bool someone_in_voice(const std::optional<dori_core::Json>& party);
// The normalized ids of the reply's "speaking" strings (other elements
// skipped); empty for any other reply.
std::set<std::string> speaking_set(const dori_core::Json& reply);
// 400 ms while someone is in voice or the own connection was heard from
// lately (within the larger of 6 s and three keepalives), else 1 s.
std::chrono::milliseconds poll_pause(bool in_voice, const std::shared_ptr<voice::VoiceShared>& shared,
                                     std::int64_t now_ms);

inline constexpr std::chrono::milliseconds kFastPoll{400};
inline constexpr std::chrono::milliseconds kSlowPoll{1000};
inline constexpr std::chrono::seconds kVoicePartyLimit{4};

}  // namespace dori_launcher::screens::social::party
