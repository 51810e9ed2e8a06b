#pragma once
// Small pieces the Store page's files share: the service client's store
// state, a whole number of a reply and a button-like label.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_net::social::store {
class StoreState;
}
namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

// The width of a tile in the kind tabs' and the wishlist's grids.
inline constexpr double kTileWidth = 200;
// The corner radii store.css and the shared sheets give a "card" and a tile
// or category card: the radius such a card is made a glass panel with as it
// is built, so that the layout styles and places it once, with its frost.
inline constexpr double kCardRadius = 22;
inline constexpr double kTileRadius = 14;

// The App's store state; none while the service client is off.
std::shared_ptr<dori_net::social::store::StoreState> store_state();

// The service's coin price of a store item id, else the item's own.
std::int32_t service_price(const std::string& item_id, std::uint32_t own);

// An integer that fits a signed 64-bit number; none for larger unsigned
// values, fractions and other types.
std::optional<std::int64_t> whole_value(const dori_core::Json& value);
// The object's integer as above; 0 for none and for a missing key.
std::int64_t whole_number(const dori_core::Json& object, const char* key);

// Whether the node is in a window, on the page the App shows (a page that
// was left stays in the tree while it fades out).
bool on_shown_page(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);

// A Label of CSS type "Button" with exactly these classes, never narrower
// than its text.
dori_ui::node::NodeId button_label(dori_ui::ui::Ui& ui, std::vector<std::string> classes, std::string_view text);

}  // namespace dori_launcher::screens::store::view
