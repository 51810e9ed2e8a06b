#pragma once
// The party the user is in and the pending party invites, kept in the social
// object as the service's JSON; their refresh, the party events, the party
// listeners and the small read accessors of the party record.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/social/records.hpp"
#include "dori/net/social/social.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_net::social::party {

// GET /v1/party/state: `party` and, when the reply has an array, `invites`.
// A failure changes nothing and is dropped.
void fetch_state(Social& social);

// Applies "party_invite", "party_chat" and "party"; every kind is then handed
// to the UI thread for the party listeners.
void apply_event(Social& social, const std::string& kind, dori_core::Json payload);

// Calls every party listener (UI thread); a failing one is logged.
void notify_listeners(const PartyEvent& event);

// The newest lines of the party chat that the social state keeps and a
// copy of the party carries: as many as a conversation keeps.
inline constexpr std::size_t kChatWindow = kConversationWindow;
// The newest pending invites the social state keeps, a party each.
inline constexpr std::size_t kMostInvites = 50;

// A copy of the party object whose "chat" holds no more than its newest
// kChatWindow lines, or nothing outside a party.
std::optional<dori_core::Json> party_record(Social& social);
// The party's "leader" (as text) is the user's own id.
bool is_leader(Social& social);
// The party object has a "members" array of two or more.
bool has_others(const dori_core::Json& party);
// A player id as ids are compared: without "-" and in ASCII lower case (the
// service writes one player's id either way).
std::string folded_id(std::string_view id);
std::vector<dori_core::Json> invites(Social& social);
// The members' ids in order, and the leader's id; nothing unless the party
// has a "members" array and a "leader".
std::optional<std::pair<std::vector<std::string>, std::string>> member_ids(Social& social);

// Social::request, then a party refresh and a "party_refresh" event, also
// when the action failed; the action's outcome.
std::optional<std::string> act_and_refresh(Social& social, std::string_view path, const dori_core::Json& body);

}  // namespace dori_net::social::party
