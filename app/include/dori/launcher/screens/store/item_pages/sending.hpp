#pragma once
// The purchases and gifts of store items and the claims of free coins on
// their way: one of each per item or quest at a time, whichever card, page,
// key or button asks, and a page built again meanwhile holds its button
// until the answer is in. UI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages::sending {

// The login reward's claim has no id; a quest's has the quest's.
enum class Request : std::uint8_t { Purchase, Gift, LoginReward, QuestReward };

// Called with the answer: none on success, else the text to show.
using Landed = std::function<void(dori_ui::ui::Ui& ui, const std::optional<std::string>& failure)>;

// Whether one is on its way for the store id ("wings_x", "bundle:b1").
bool on_its_way(const dori_ui::ui::Ui& ui, Request request, const std::string& id);

// Runs `job` on a worker unless one is on its way for the id already (false
// then, and nothing starts). With its answer `done` runs, then every
// `hold`'s call; the id is free again before either.
bool start(dori_ui::ui::Ui& ui, Request request, const std::string& id, PurchaseJob job, Landed done);

// While one is on its way for the id: disables `button` and has `landed`
// called with its answer. False, with nothing changed, when none is.
bool hold(dori_ui::ui::Ui& ui, Request request, const std::string& id, dori_ui::node::NodeId button, Landed landed);

}  // namespace dori_launcher::screens::store::item_pages::sending
