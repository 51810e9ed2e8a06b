#pragma once
// The launcher as the arcade's co-op host: the party, the service session
// and the player, read from the social client, and the service's arcade
// relay. Shared with the arcade's own threads.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/home/arcade/arcade.hpp"
#include "dori/world/coop/host.hpp"

namespace dori_net::core {
struct ServiceContext;
struct TourFlags;
}

namespace dori_launcher::screens::home::arcade {

// The relay's port unless a property or the environment names another.
inline constexpr std::uint16_t kRelayPort = 25600;
// The relay named by dori.arcadeRelay and dori.arcadeRelayPort (or their
// environment variables), else the service's own host on kRelayPort.
dori_world::coop::RelayAddress relay_address(const dori_net::core::TourFlags& tour);

// The member ids and the leader of a party record (values read as text);
// none without a party, a member list or a leader.
std::optional<dori_world::coop::PartyInfo> members_of(const std::optional<dori_core::Json>& party);
// True only for a leader and an own id that are the same.
bool leads(const std::optional<dori_world::coop::PartyInfo>& party, const std::optional<std::string>& self);
// The player's name, "Player" when there is none.
std::string name_or_default(const std::optional<std::string>& name);

class LauncherHost final : public dori_world::coop::Host {
 public:
  explicit LauncherHost(std::shared_ptr<const dori_net::core::ServiceContext> service)
      : service_(std::move(service)) {}

  std::optional<dori_world::coop::PartyInfo> party() override;
  std::optional<std::string> session_token() override;
  std::optional<std::string> self_id() override;
  std::string display_name() override;
  bool is_leader() override;
  // Through the lobby's skin cache, made on first use.
  // At relay_address of the launcher's properties.
  dori_world::coop::Outcome<std::shared_ptr<dori_world::coop::Link>> open_relay(bool is_host,
                                                                               const std::string& code) override;
  std::optional<SkinBytes> skin_of(const std::string& player_id) override;

 private:
  std::shared_ptr<const dori_net::core::ServiceContext> service_;
};

}  // namespace dori_launcher::screens::home::arcade
