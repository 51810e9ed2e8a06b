#pragma once
// The store client: the wallet record and claiming or buying items.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "dori/core/json.hpp"
#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_net::social {
class ServiceSession;
}

namespace dori_net::social::store {

struct Wallet {
  std::optional<std::uint32_t> coins;
  std::set<std::string> owned;
  bool loaded = false;  // answered by the service at least once
  bool owner = false;   // the service says the user is an owner
  bool welcome_gift = false;
  std::int64_t welcome_gift_at = 0;
};

struct StoreState {
  std::mutex mutex;  // guards `wallet`
  Wallet wallet;
  dori_net::http::Agent agent;
  std::filesystem::path data_dir;  // for the service address
  std::shared_ptr<const ServiceSession> session;
};

// Claims a welcome gift, or buys an id that starts with "bundle:"; the
// service's answer, or the user message of the failure.
dori::Result<dori_core::Json> claim_item(const StoreState& state, const std::string& item_id);

}  // namespace dori_net::social::store
