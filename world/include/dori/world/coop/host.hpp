#pragma once
// What the arcade asks of the launcher for party play: the party, the
// service session, the player, another player's skin and the relay. One
// object, shared by the UI thread and worker threads: every operation is
// safe to call from any thread at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/world/coop/relay_client.hpp"

namespace dori_world::coop {

struct PartyInfo {
  std::vector<std::string> members;  // player ids in the party's order
  std::string leader;
};

// A skin picture's bytes and its model.
struct Skin {
  std::vector<std::uint8_t> png;
  bool slim = false;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual std::optional<PartyInfo> party() = 0;
  virtual std::optional<std::string> session_token() = 0;
  virtual std::optional<std::string> self_id() = 0;
  // Never empty.
  virtual std::string display_name() = 0;
  virtual bool is_leader() = 0;
  // A party connection as host or guest, with `code` in its first line.
  // Blocks: worker threads only.
  virtual Outcome<std::shared_ptr<Link>> open_relay(bool is_host, const std::string& code) = 0;
  // Another player's skin, or none. Blocks: worker threads only.
  virtual std::optional<Skin> skin_of(const std::string& player_id) = 0;

 protected:
  Host() = default;
  Host(const Host&) = default;
  Host& operator=(const Host&) = default;
};

}  // namespace dori_world::coop
