#pragma once
// The coins page's load: the catalogue, the wallet and, for a player signed
// in to the service, the rewards, fetched on a background thread; the page
// is built from them into its host on the UI thread.

#include <optional>
#include <string>
#include <variant>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}
namespace dori_net::social::store {
class StoreState;
}
namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::coins {

// What the page is built from: the catalogue reply and the rewards reply,
// none when the rewards were left out.
struct Loaded {
  dori_core::Json catalog;
  std::optional<dori_core::Json> rewards;
};
// The replies, or the failure text of the first step that failed.
using LoadResult = std::variant<Loaded, std::string>;

// Whether the service has rewards for this player: in its tour, or with a
// session and a server address. Reads settings: worker threads only.
bool rewards_offered(const dori_net::social::store::StoreState& store, const dori_core::Env& env);

// The load's work: catalogue (kept in the store state), wallet (applied to
// it), the cape library rescanned, then the rewards (their balance applied)
// when the service is in its tour or a session and an address are there.
// Blocks: worker threads only.
LoadResult load_work(dori_net::social::store::StoreState& store, const dori_core::Env& env);

// Starts the load for the host and returns at once. Its completion builds
// the page into a host that still exists, or an "empty-state" label with
// the failure text.
void load(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host);

}  // namespace dori_launcher::screens::store::coins
