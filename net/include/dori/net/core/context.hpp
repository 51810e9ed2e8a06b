#pragma once
// The service client's context: the record every service object shares, and
// the service objects, each reference-counted.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "dori/core/env.hpp"

namespace dori_net::social {
class Social;
}
namespace dori_net::social::store {
class StoreState;
}
namespace dori_net::social::skin_heads {
class Heads;
}
namespace dori_net::modrinth {
class Lookup;
}
namespace dori_net::party::mod_sync {
struct Context;
}

namespace dori_net::core {

class Hooks;

// The launcher properties of the guided tour and of the store flows.
struct TourFlags {
  bool on = false;          // dori.launcherTour given, whatever its value
  bool real_store = false;  // dori.flowRealStore given
  std::vector<std::string> owned;  // dori.tourOwned: comma-separated, trimmed, empty pieces dropped
  bool real_news = false;   // dori.tourRealNews is "true" in any letter case
  bool sale = false;        // dori.tourSale
  bool not_owner = false;   // dori.tourNotOwner
  bool skin_slim = false;   // dori.tourSkinSlim
  std::optional<std::string> advent_day;  // dori.adventDay
  std::optional<std::string> skin;        // dori.tourSkin
  std::optional<std::string> arcade_relay;  // dori.arcadeRelay
  // dori.arcadeRelayPort: a decimal 0..65535, "+" allowed; none otherwise.
  std::optional<std::uint16_t> arcade_relay_port;
};

// The flags from the process-wide launcher properties.
TourFlags tour_flags_from_properties();

// The session token of the launcher's own service. Read for every request,
// written by the sign-in and by the poll loop's 401 handling.
class SessionToken {
 public:
  std::optional<std::string> get() const {
    std::shared_lock lock(mutex_);
    return token_;
  }
  void set(std::optional<std::string> token) {
    std::unique_lock lock(mutex_);
    token_ = std::move(token);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::optional<std::string> token_;
};

// Where the launcher lives, how work reaches the UI thread, the launcher
// properties the service client reads and the service session token.
struct SharedCore {
  dori_core::Env env;
  std::shared_ptr<Hooks> hooks;
  TourFlags tour;
  std::optional<std::string> admin_token;  // DORI_ADMIN_TOKEN, kept in memory only
  std::shared_ptr<SessionToken> token = std::make_shared<SessionToken>();
};

struct ServiceContext {
  std::shared_ptr<const SharedCore> core;
  std::shared_ptr<social::Social> social;  // the social client, holding the service session
  std::shared_ptr<social::store::StoreState> store;
  std::shared_ptr<social::skin_heads::Heads> heads;
  std::shared_ptr<const modrinth::Lookup> catalogue;
  // The one party mod-sync context of the run: its lock serialises every
  // switch and restore of a profile's mods.
  std::shared_ptr<party::mod_sync::Context> mod_sync;
};

}  // namespace dori_net::core
