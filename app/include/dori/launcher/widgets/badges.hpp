#pragma once
// Who a player is and how rare an item is: badge pictures, the signed-in
// player's own badge, name tags and the rarity rank of store items.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_net::social::store {
class StoreState;
}

namespace dori_launcher::widgets {

using dori_ui::node::NodeId;

// The picture "badges/{name}.png" shown `height` high ("og" twice as wide,
// others square), rasterised at twice that; an unknown name shows nothing.
NodeId badge(dori_ui::ui::Ui& ui, std::string_view name, double height);

// "og" when the player wears the OG badge (dori_core::data::badges), else
// "dori". Reads the file.
std::string own_badge(const std::filesystem::path& data_dir);

// The badge (18 high) and the name in a tag that never stretches.
NodeId name_tag(dori_ui::ui::Ui& ui, std::string_view name, std::string_view badge_name);

enum class Rarity : std::uint8_t { Common = 0, Rare = 1, Epic = 2, Legendary = 3, Mythic = 4 };

// The rank of the item's rarity text (any ASCII case), else by its price:
// up to 600 common, 1500 rare, 2500 epic, 3000 legendary, above mythic.
Rarity rarity_of(const dori_net::social::store::StoreState& store, const std::string& item_id, std::int64_t price);
// The same with the App's store state (UI thread).
Rarity rarity_of(const std::string& item_id, std::int64_t price);

}  // namespace dori_launcher::widgets
