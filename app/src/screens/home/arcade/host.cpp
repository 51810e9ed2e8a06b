/*
 * Answers the arcade's questions about the player, the party and skins from the launcher's
 * services, and opens the relay link for co-op play. The service_ pointer and its social and core
 * parts can each be missing, so the methods that use them test both levels and fall back to an
 * empty result or a default. Parsing and comparing are done by free functions that work on plain
 * values, apart from the live service state.
 */
#include "dori/launcher/screens/home/arcade/host.hpp"

#include "dori/core/endpoints.hpp"
#include "dori/guards.hpp"
#include "dori/net/auth/skin.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

// Lets an id arrive as text or as a number: 42 and "42" both become "42" and so compare equal.
// Null, arrays and objects give nothing.
std::optional<std::string> as_text(const dori_core::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number() || value.is_boolean()) return value.dump();
  return std::nullopt;
}

// The host of the service's API address.
std::string service_host() {
  // This string owns the characters that url only views, so it has to live until the host has been
  // copied out.
  const std::string api = dori_core::endpoints::current().service_api;
  std::string_view url = api;
  // The scheme goes first, because the search for the first slash below would otherwise stop
  // inside "://". With no slash left, the whole rest is kept.
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return std::string(dori::guards::authority_host(url.substr(0, url.find('/'))));
}

}  // namespace

// Host and port fall back separately, so a tour that sets only the port still uses the service's
// host.
dori_world::coop::RelayAddress relay_address(const dori_net::core::TourFlags& tour) {
  return {tour.arcade_relay ? *tour.arcade_relay : service_host(), tour.arcade_relay_port.value_or(kRelayPort)};
}

// Without a members array and a readable leader there is no party at all, while a single bad entry
// is just skipped. Three entries of which one lacks a uuid give two members, in list order; an
// empty list still gives a party.
std::optional<dori_world::coop::PartyInfo> members_of(const std::optional<dori_core::Json>& party) {
  if (!party || !party->is_object()) return std::nullopt;
  const auto list = party->find("members");
  const auto leader = party->find("leader");
  if (list == party->end() || !list->is_array() || leader == party->end()) return std::nullopt;
  std::optional<std::string> leader_id = as_text(*leader);
  if (!leader_id) return std::nullopt;
  dori_world::coop::PartyInfo out{{}, std::move(*leader_id)};
  for (const dori_core::Json& entry : *list) {
    if (!entry.is_object()) continue;
    const auto uuid = entry.find("uuid");
    if (uuid == entry.end()) continue;
    if (std::optional<std::string> id = as_text(*uuid)) out.members.push_back(std::move(*id));
  }
  return out;
}

bool leads(const std::optional<dori_world::coop::PartyInfo>& party, const std::optional<std::string>& self) {
  // Both sides must be known, so a missing party or a missing own id gives false.
  return party && self && party->leader == *self;
}

std::string name_or_default(const std::optional<std::string>& name) {
  return name && !name->empty() ? *name : std::string("Player");
}

std::optional<dori_world::coop::PartyInfo> LauncherHost::party() {
  if (!service_ || !service_->social) return std::nullopt;
  std::optional<dori_core::Json> party;
  {
    // The lock is held just for the copy; members_of then reads the copy after the block has
    // released it.
    const auto shared = service_->social->lock_state();
    party = shared->party;
  }
  return members_of(party);
}

std::optional<std::string> LauncherHost::session_token() {
  if (!service_ || !service_->core) return std::nullopt;
  return service_->core->token->get();
}

std::optional<std::string> LauncherHost::self_id() {
  if (!service_ || !service_->social) return std::nullopt;
  return service_->social->self_id();
}

std::string LauncherHost::display_name() {
  std::optional<std::string> name;
  if (service_ && service_->social) {
    // The snapshot may be empty or have no own profile yet; the name then stays unset and becomes
    // "Player", as an empty username does.
    if (const auto state = service_->social->snapshot(); state && state->me) name = state->me->username;
  }
  return name_or_default(name);
}

bool LauncherHost::is_leader() { return leads(party(), self_id()); }

std::optional<SkinBytes> LauncherHost::skin_of(const std::string& player_id) {
  const std::shared_ptr<dori_net::auth::skin::SkinCache> cache = dori_net::auth::skin::lobby_skin_cache();
  if (!cache) return std::nullopt;
  const std::optional<dori_net::auth::skin::PlayerSkin> skin = dori_net::auth::skin::profile_skin(*cache, player_id);
  if (!skin || !skin->png) return std::nullopt;
  // The bytes are copied, so the result does not depend on how long the cache keeps its entry.
  return SkinBytes{std::vector<std::uint8_t>(skin->png->begin(), skin->png->end()), skin->slim};
}

dori_world::coop::Outcome<std::shared_ptr<dori_world::coop::Link>> LauncherHost::open_relay(bool is_host,
                                                                                           const std::string& code) {
  // Gives the reference below something to bind to when there is no core; it must outlive the
  // relay_address call.
  const dori_net::core::TourFlags none;
  const dori_net::core::TourFlags& tour = service_ && service_->core ? service_->core->tour : none;
  return dori_world::coop::relay_client(relay_address(tour), is_host, code);
}

}  // namespace dori_launcher::screens::home::arcade
