#pragma once
// The people of the party section: a row per member or invited player
// (head, voice ring, online dot, crown, name, status line and the leader's
// tools), the "Invite friends" chip grid, and the other members that Home's
// party lobby shows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party/view.hpp"
#include "dori/net/social/records.hpp"

namespace dori_launcher::screens::social::party {

// A member as a friend record: its uuid, name, online flag, "activity" kind
// with its "detail", and "lastSeen", so that it reads as on the friend list.
dori_net::social::Friend as_friend(const dori_core::Json& member);

// The status line of a row: "Invited", else the friend list's presence text.
std::string member_status(const dori_core::Json& member, bool invited);

// The ring colour of a "voiceState": none unless connected; "#FF6B6F" muted
// or deafened, "#8A8486" without a microphone, else "#3ECF6E".
std::optional<std::string> ring_colour(const dori_core::Json& member);

// The row; a shown ring is entered into the view's ring map.
NodeId member_row(dori_ui::ui::Ui& ui, const ViewPtr& view, const dori_core::Json& member, bool am_leader,
                  std::string_view self_id, bool invited);

// At most this many friends get a chip, four to a row.
inline constexpr std::size_t kMaxChips = 24;
inline constexpr std::size_t kChipsPerRow = 4;

// The friends that can be invited, in chip order: not a member nor invited,
// online ones first, then by lower-cased name; at most kMaxChips. `party`:
// the party record, or none without a party.
std::vector<dori_net::social::Friend> invite_candidates(const std::optional<dori_net::social::State>& snapshot,
                                                        const dori_core::Json* party);

// The "Invite friends" block: the hint over the chip rows; the view keeps
// it as its current picker. `party`: the record the build read (its chat is
// long; it is not read again), or none without a party.
NodeId invite_picker(dori_ui::ui::Ui& ui, const ViewPtr& view, const dori_core::Json* party);
// The current picker built again in its place from the friends as they are
// now: a chip follows its friend's presence.
void refresh_invite_picker(dori_ui::ui::Ui& ui, const ViewPtr& view);
NodeId invite_chip(dori_ui::ui::Ui& ui, const ViewPtr& view, const dori_net::social::Friend& f);

// One party member as Home's lobby shows them.
struct LobbyMember {
  std::string uuid;
  std::string name;  // empty when the record has none
  bool online = false;
  bool leader = false;
  bool operator==(const LobbyMember&) const = default;
};

// The members of the array but the signed-in player, in order: entries
// that are no object or have no non-empty string "uuid" are skipped.
std::vector<LobbyMember> lobby_members(const dori_core::Json& members, std::string_view self_id,
                                       std::string_view leader_id);

}  // namespace dori_launcher::screens::social::party
