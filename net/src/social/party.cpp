/*
 * Keeps the player's party and invites in step with the server and tells listeners about changes.
 * fetch_state replaces the stored copy from a full reply, while apply_event works in single events
 * as they arrive; both trim chat and invites so the state cannot grow without end. The stored data
 * is touched only under the social state lock, and listeners are called later through the hooks,
 * after that lock is released.
 */
#include "dori/net/social/party.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>

#include "dori/net/core/hooks.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/social.hpp"
#include "requests.hpp"

namespace dori_net::social::party {

using dori_core::Json;
using namespace std::chrono_literals;

namespace {

// The party an invite is for: its "party" member as text.
std::optional<std::string> party_of(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find("party");
  if (it == value.end()) return std::nullopt;
  return json::as_string(*it);
}

// The party with its chat cut to the newest kChatWindow lines; the older
// ones are never copied.
Json with_newest_chat(const Json& party) {
  const auto chat = party.is_object() ? party.find("chat") : party.end();
  // A party that is not an object or has a short chat is copied as it is.
  if (chat == party.end() || !chat->is_array() || chat->size() <= kChatWindow) return party;
  Json out = Json::object();
  for (auto it = party.begin(); it != party.end(); ++it) {
    // Only the chat member is rebuilt, from its last kChatWindow entries; the others are copied
    // unchanged.
    out[it.key()] = it == chat ? Json(chat->end() - static_cast<std::ptrdiff_t>(kChatWindow), chat->end()) : *it;
  }
  return out;
}

// Drops the lines of the party's chat older than the newest kChatWindow.
void keep_newest_chat(Json& party) {
  const auto chat = party.find("chat");
  if (chat == party.end() || !chat->is_array() || chat->size() <= kChatWindow) return;
  // New lines are added at the end, so the oldest are at the front. With three lines too many, the
  // first three go.
  chat->erase(chat->begin(), chat->end() - static_cast<std::ptrdiff_t>(kChatWindow));
}

void drop_invites_of(std::vector<Json>& invites, const std::optional<std::string>& party) {
  // Two missing ids compare equal, so passing no party drops the invites that name none.
  std::erase_if(invites, [&](const Json& invite) { return party_of(invite) == party; });
}

// Drops the invites older than the newest kMostInvites.
void keep_newest_invites(std::vector<Json>& invites) {
  if (invites.size() > kMostInvites) invites.erase(invites.begin(), invites.end() - kMostInvites);
}

}  // namespace

void fetch_state(Social& social) {
  auto reply = api::get_with_timeout(social, "/v1/party/state", 15s);
  // On failure the stored party and invites stay as they were. The request is finished before the
  // lock is taken, so a slow server does not block other users of the state.
  if (!reply) return;
  auto guard = social.lock_state();
  auto party = reply->find("party");
  if (party != reply->end() && party->is_object()) {
    guard->party = *party;
    keep_newest_chat(*guard->party);
  } else {
    // A reply without a party object means the player is in none.
    guard->party.reset();
  }
  auto invites = reply->find("invites");
  // Unlike the party, invites are left alone when the reply has no such array.
  if (invites != reply->end() && invites->is_array()) {
    guard->invites.clear();
    for (const auto& invite : *invites) {
      if (invite.is_object()) guard->invites.push_back(invite);
    }
    keep_newest_invites(guard->invites);
  }
}

// Updates the state for the three kinds it knows and then announces the event. Any other kind
// changes nothing but still reaches the listeners, which act_and_refresh makes use of.
void apply_event(Social& social, const std::string& kind, Json payload) {
  {
    auto guard = social.lock_state();
    if (kind == "party_invite") {
      // A repeated invite replaces the earlier one and moves to the end, so a party is listed once
      // and counts as newest.
      drop_invites_of(guard->invites, party_of(payload));
      guard->invites.push_back(payload);
      keep_newest_invites(guard->invites);
    } else if (kind == "party_chat") {
      // A chat line without a stored party is not kept, though listeners still receive it.
      if (guard->party) {
        auto chat = guard->party->find("chat");
        if (chat != guard->party->end() && chat->is_array()) chat->push_back(payload);
        keep_newest_chat(*guard->party);
      }
    } else if (kind == "party") {
      auto party = payload.is_object() ? payload.find("party") : payload.end();
      if (payload.is_object() && party != payload.end() && party->is_object()) {
        guard->party = *party;
        keep_newest_chat(*guard->party);
        auto id = guard->party->find("id");
        if (auto text = id != guard->party->end() ? json::as_string(*id) : std::nullopt) {
          // Being in the party makes its invites pointless. The check for an id keeps invites
          // without one from being dropped by accident.
          drop_invites_of(guard->invites, text);
        }
      } else {
        guard->party.reset();
      }
    }
  }
  // The payload can be moved now because the branches above stored copies. The shared pointer
  // keeps the Social object alive until the delayed call has run.
  PartyEvent event{kind, std::move(payload), social.shared_from_this()};
  if (const auto& hooks = social.context().hooks) {
    hooks->run_later([event = std::move(event)] { notify_listeners(event); });
  }
}

void notify_listeners(const PartyEvent& event) {
  if (!event.social) return;
  for (const auto& listener : event.social->party_listeners()) {
    // Caught for each listener separately, so one that throws does not keep the event from those
    // after it.
    try {
      (*listener)(event);
    } catch (...) {
      log_info("Party listener failed");
    }
  }
}

std::optional<Json> party_record(Social& social) {
  auto guard = social.lock_state();
  if (!guard->party) return std::nullopt;
  return with_newest_chat(*guard->party);
}

bool is_leader(Social& social) {
  // Asked for before the lock is taken, so the state is not held during that call. Without an own
  // id the answer is no.
  auto own = social.self_id();
  if (!own) return false;
  auto guard = social.lock_state();
  return guard->party && guard->party->is_object() && json::get_string(*guard->party, "leader") == *own;
}

// The member list includes the player, so a party of one has no others.
bool has_others(const Json& party) {
  const auto members = party.is_object() ? party.find("members") : party.end();
  return members != party.end() && members->is_array() && members->size() > 1;
}

// Makes ids comparable whatever their spelling: "AB-12" and "ab12" both give "ab12".
std::string folded_id(std::string_view id) {
  std::string out;
  for (const char c : id) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    if (c != '-') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

std::vector<Json> invites(Social& social) {
  auto guard = social.lock_state();
  return guard->invites;
}

// Needs both a member list and a leader, otherwise there is no result. It reads from a copy of the
// party, so the lock is not held while the ids are gathered.
std::optional<std::pair<std::vector<std::string>, std::string>> member_ids(Social& social) {
  auto party = party_record(social);
  if (!party || !party->is_object()) return std::nullopt;
  auto members = party->find("members");
  auto leader = json::get_string(*party, "leader");
  if (members == party->end() || !members->is_array() || !leader) return std::nullopt;
  std::vector<std::string> ids;
  for (const auto& member : *members) {
    // Members without a text uuid are skipped, so the list can be shorter than the party.
    if (auto id = json::get_string(member, "uuid")) ids.push_back(std::move(*id));
  }
  return std::make_pair(std::move(ids), std::move(*leader));
}

std::optional<std::string> act_and_refresh(Social& social, std::string_view path, const Json& body) {
  auto outcome = social.request(path, body);
  // Fetched even when the request failed, and before the event goes out, so listeners find the
  // newest state the server gave. The caller gets the outcome of the action itself, not of this
  // refresh.
  fetch_state(social);
  apply_event(social, "party_refresh", Json::object());
  return outcome;
}

}  // namespace dori_net::social::party
