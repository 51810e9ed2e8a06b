#pragma once
// The launcher as the arcade's co-op host: the party, the service session
// and the player, read from the social client. Shared with the arcade's own
// threads. Opening the relay comes with the arcade's co-op code.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/home/arcade/arcade.hpp"

namespace dori_net::core {
struct ServiceContext;
}

namespace dori_launcher::screens::home::arcade {

struct PartyMembers {
  std::vector<std::string> members;
  std::string leader;
};

// What the arcade asks of the launcher for co-op play.
class Host {
 public:
  virtual ~Host() = default;
  virtual std::optional<PartyMembers> party_members() = 0;
  virtual std::optional<std::string> session_token() = 0;
  virtual std::optional<std::string> self_id() = 0;
  virtual std::string player_name() = 0;
  virtual bool is_leader() = 0;
  // Another player's skin (the picture's bytes and its model), or none.
  // Blocks: the arcade's threads only.
  virtual std::optional<SkinBytes> player_skin(const std::string& player_id) = 0;
};

// The member ids and the leader of a party record (values read as text);
// none without a party, a member list or a leader.
std::optional<PartyMembers> members_of(const std::optional<dori_core::Json>& party);
// True only for a leader and an own id that are the same.
bool leads(const std::optional<PartyMembers>& party, const std::optional<std::string>& self);
// The player's name, "Player" when there is none.
std::string name_or_default(const std::optional<std::string>& name);

class LauncherHost final : public Host {
 public:
  explicit LauncherHost(std::shared_ptr<const dori_net::core::ServiceContext> service)
      : service_(std::move(service)) {}

  std::optional<PartyMembers> party_members() override;
  std::optional<std::string> session_token() override;
  std::optional<std::string> self_id() override;
  std::string player_name() override;
  bool is_leader() override;
  // Through the lobby's skin cache, made on first use.
  std::optional<SkinBytes> player_skin(const std::string& player_id) override;

 private:
  std::shared_ptr<const dori_net::core::ServiceContext> service_;
};

}  // namespace dori_launcher::screens::home::arcade
