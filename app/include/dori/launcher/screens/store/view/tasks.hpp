#pragma once
// The work halves of the Store's background tasks: the wallet refresh and
// the bundle purchase, and the one-at-a-time catalogue prefetch. Worker
// threads; they touch only the service client and the cosmetics data.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_core {
struct Env;
}
namespace dori_net::social::store {
class StoreState;
}

namespace dori_launcher::screens::store::view {

// What a wallet refresh hands back: the staff flag and the owned item ids.
struct WalletView {
  bool staff = false;
  std::vector<std::string> owned;
};

// GETs the wallet and applies it (then rescans the cloak library and fetches
// a catalogue when none is cached) and reads the wishlist's file on its
// first use; failures are dropped. The flag and ids as the store state holds
// them afterwards.
WalletView refresh_wallet(dori_net::social::store::StoreState& store, const dori_core::Env& env);

// Success (index 0), or the failure text.
using Purchase = std::variant<std::monostate, std::string>;

// Buys "bundle:{id}" (`item_id` is already made so); the returned wallet is
// applied to the store state.
Purchase buy_bundle(dori_net::social::store::StoreState& store, const std::string& item_id);

// Starts the catalogue prefetch thread unless one still runs; whether it
// started. The fetched catalogue stays in the store state.
bool prefetch_catalog(const std::shared_ptr<dori_net::social::store::StoreState>& store);
// The cached catalogue once no fetch runs: fetched here when none is cached
// and no other fetch runs, else after the running one ended. Worker threads.
std::optional<dori_core::Json> catalog_after_flight(dori_net::social::store::StoreState& store);

// Whether a prefetch thread still runs.
bool catalog_prefetch_running();

// Called on the thread a fetch of the flight ends on, each time one brought
// a catalogue; replaces the one set before (none: nothing is called).
void on_catalogue_landed(std::function<void()> landed);

}  // namespace dori_launcher::screens::store::view
