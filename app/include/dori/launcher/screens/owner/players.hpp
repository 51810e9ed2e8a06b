#pragma once
// The Players section's tools: a player looked up by name or UUID, their
// page, the coin and cosmetic grants and the bulk giveaway. Every action is
// one request on a background thread; the service decides who may make it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/social/errors.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_net::social::store {
class StoreState;
}

namespace dori_launcher::screens::owner::players {

using dori_ui::node::NodeId;
using Reply = dori_net::social::StoreResult<dori_core::Json>;

// What the look-up, the player page and the player actions share.
struct Panel {
  std::map<std::string, dori_core::Json> item_map;  // the catalogue's items by id
  NodeId results_box;
  NodeId query_field;
  NodeId status_label;
};

// One player's request, run once on the worker.
using Action = std::function<Reply(dori_net::social::store::StoreState&)>;
// One request of a bulk run, for each entry of the list.
using BulkAction = std::shared_ptr<const std::function<Reply(dori_net::social::store::StoreState&, const std::string&)>>;

// The player page of a player record, not yet placed.
NodeId page(dori_ui::ui::Ui& ui, const std::shared_ptr<Panel>& panel, const dori_core::Json& player);
NodeId stat_card(dori_ui::ui::Ui& ui, std::string_view caption, std::string_view value, std::string_view hint);
NodeId section_card(dori_ui::ui::Ui& ui, std::string_view title, NodeId content);
// A ledger line: "+500   welcome", "-200   welcome   (abc)".
std::string ledger_line(const dori_core::Json& entry);

// Runs the action: "Working...", then the new page from the reply (the
// wallet, cape library and catalogue refreshed first when asked), or the
// failure sentence with the old page kept. The `pressed` button stays
// disabled until the reply: pressed again meanwhile, nothing is sent.
void perform(dori_ui::ui::Ui& ui, const std::shared_ptr<Panel>& panel, Action action, bool refresh_after,
             std::optional<NodeId> pressed = std::nullopt);
// The entries of a bulk list: cut at every "," and every white space.
std::vector<std::string> entries(std::string_view text);
// Runs the bulk action for every entry, one after another, and reports one
// line per player in `status_label`; the `pressed` button stays disabled
// until the run's end, so a second press runs nothing.
void each(dori_ui::ui::Ui& ui, NodeId pressed, NodeId list_field, BulkAction bulk_action, NodeId status_label);

// The handlers of the two forms; the bulk ones are told their button.
void look_up(dori_ui::ui::Ui& ui, const std::shared_ptr<Panel>& panel);
void give_coins(dori_ui::ui::Ui& ui, NodeId pressed, NodeId amount_field, NodeId list_field, NodeId report);
void give_cosmetic(dori_ui::ui::Ui& ui, NodeId pressed, NodeId item_combo, NodeId list_field, NodeId report);
void give_every_cosmetic(dori_ui::ui::Ui& ui, NodeId pressed, NodeId list_field, NodeId report);

}  // namespace dori_launcher::screens::owner::players
