// The party lobby's member lists, the slot spread and the plan of a fill.

#include <algorithm>
#include <string>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/home/party_lobby.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/properties.hpp"

namespace dori_launcher::screens::home::party_lobby {
namespace {

using dori_core::Json;

// The key's value when it is a text.
std::optional<std::string> text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The name is not compared, so a new name alone does not cause a refill.
bool same_flags(const LobbyMember& a, const LobbyMember& b) {
  return a.uuid == b.uuid && a.online == b.online && a.leader == b.leader;
}

}  // namespace

// Unknown or zero width gives 180. Otherwise 800 gives (400 - 100) / 1.75, about 171; widths up to
// 620 stay at 120 and those from 900 at 200.
double spacing(std::optional<double> width) {
  if (!width || *width <= 0) return 180;
  return std::clamp((*width / 2 - 100) / 1.75, 120.0, 200.0);
}

// at() throws for a slot outside the table, so callers keep to shown slots.
double slot_offset(std::size_t slot, double spacing) { return kSlotFactors.at(slot) * spacing; }

std::vector<LobbyMember> tour_members(std::string_view text) {
  std::vector<LobbyMember> members;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view entry = text.substr(0, comma);
    // An entry is split at its first colon, and one without a colon is skipped, as are an empty
    // text and the end of a trailing comma. The last field is true only for the first entry kept,
    // which need not be the first in the text.
    if (const std::size_t colon = entry.find(':'); colon != std::string_view::npos) {
      members.push_back(LobbyMember{std::string(entry.substr(colon + 1)), std::string(entry.substr(0, colon)), true,
                                    members.empty()});
    }
    // Without this stop npos + 1 would wrap to 0 and the loop would read the same entry for ever.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return members;
}

bool is_leader(const Json& party, std::string_view member_id) {
  if (!party.is_object()) return false;
  const auto leader = text(party, "leader");
  return leader && *leader == member_id;
}

// The property, when set, replaces the real party. Each missing piece gives an empty list, which
// makes the next fill send off whoever is shown.
std::vector<LobbyMember> current_members() {
  if (const auto tour = dori_system::properties::get("dori.tourParty")) return tour_members(*tour);
  const app::AppPtr app = app::app();
  const auto social = app && app->net() ? app->net()->social : nullptr;
  if (!social) return {};
  const std::optional<Json> party = dori_net::social::party::party_record(*social);
  if (!party || !party->is_object()) return {};
  const auto members = party->find("members");
  if (members == party->end()) return {};
  return social::party::lobby_members(*members, social->self_id().value_or(""), text(*party, "leader").value_or(""));
}

Plan plan(const LobbyState& state, const std::vector<LobbyMember>& next) {
  Plan out;
  // The order counts too: two members who swap places are a change, and both are then kept and
  // glide.
  out.unchanged = next.size() == state.members.size() &&
                  std::equal(next.begin(), next.end(), state.members.begin(), same_flags);
  if (out.unchanged) return out;
  // Only the first kShown count as shown, so a member pushed beyond them is a leaver although
  // still in the party.
  const std::size_t shown = std::min(next.size(), kShown);
  const auto shown_end = next.begin() + static_cast<std::ptrdiff_t>(shown);
  for (const auto& entry : state.figures) {
    if (std::none_of(next.begin(), shown_end, [&entry](const LobbyMember& m) { return m.uuid == entry.first; })) {
      out.leavers.push_back(entry.first);
    }
  }
  for (std::size_t slot = 0; slot < shown; ++slot) {
    const LobbyMember& member = next[slot];
    const bool had_holder = std::any_of(state.figures.begin(), state.figures.end(),
                                        [&member](const auto& entry) { return entry.first == member.uuid; });
    Arrival arrival = Arrival::Enter;
    if (had_holder) {
      // A member with a holder whose online or leader flag differs from the last list is rebuilt;
      // with the same flags it is kept, whatever its slot.
      const bool same = std::any_of(state.members.begin(), state.members.end(),
                                    [&member](const LobbyMember& m) { return same_flags(m, member); });
      arrival = same ? Arrival::Keep : Arrival::Rebuild;
    }
    out.shown.push_back(SlotPlan{member, slot, arrival});
  }
  return out;
}

}  // namespace dori_launcher::screens::home::party_lobby
