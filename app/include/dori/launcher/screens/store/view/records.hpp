#pragma once
// What the Store page and its tabs share of the store's data: the bundle
// list, the coin price of any store item id, the player's unowned wishlist,
// the price row with its saving, and the titled section frame. UI thread;
// every call reads the current service and cosmetics state again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}
namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

using dori_ui::node::NodeId;
class KindLists;

// One bundle of the store; bought as "bundle:" + id. A price below 0: the
// bundle has no price of its own and is not sold as one.
struct StoreBundle {
  std::string id;
  std::string name;
  std::string description;
  std::vector<std::string> items;  // store item ids, in order
  std::int64_t price = 0;
  bool operator==(const StoreBundle&) const = default;
};

// The bundles of the catalogue reply's "bundles" array, in order; none when
// the reply has no such array. Elements that are not objects give empty
// bundles in their place; fields of another type fall back to empty or 0.
std::optional<std::vector<StoreBundle>> bundles_in(const dori_core::Json& catalog);

// One bundle per collection with at least two wings in the store: the
// collection's id, name and description, "wings_" + wing id of those wings
// in store order, price -1.
std::vector<StoreBundle> wing_collection_bundles(const std::vector<dori_core::data::catalog::Collection>& collections,
                                                 const dori_core::Env& env);

// The bundles of the service's catalogue reply, else those of the wing
// collections; `store_bundles()` reads the reply the store state caches.
std::vector<StoreBundle> store_bundles(const std::optional<dori_core::Json>& service);
std::vector<StoreBundle> store_bundles();

// The coin price of a store item id: the service's price, else the item's
// own in the build's lists; 0 for an id that names nothing known. Without
// lists the call reads its own.
std::int32_t price_of(const std::string& item_id, KindLists& lists);
std::int32_t price_of(const std::string& item_id);

// The wishlisted ids the player does not own, in byte order; none until the
// wishlist file was read (by the wallet refresh, off the UI thread).
std::vector<std::string> unowned_wishlist();

// The sum of the prices of the bundle's items.
std::int64_t items_price(const StoreBundle& bundle, KindLists& lists);
// How many of the bundle's items the player owns.
std::size_t owned_items(const StoreBundle& bundle);
// Appends the bundle's price row parts to `row`: without a price of its own,
// "Together" and the items' sum at `together_size`; else its price against
// that sum at `size` (`price_with_saving`).
void bundle_price(dori_ui::ui::Ui& ui, NodeId row, const StoreBundle& bundle, double together_size, double size,
                  KindLists& lists);

// Appends the price label of `price` to `parent`; below `full`, with `full`
// struck through and a "save {}%" badge.
void price_with_saving(dori_ui::ui::Ui& ui, NodeId parent, std::int64_t price, std::int64_t full, double size);

// The saving in whole percent, halves away from zero.
std::int64_t saving_percent(std::int64_t price, std::int64_t full);

// A link of a section's title row: its text and what a click on it does.
struct SectionLink {
  std::string text;
  std::function<void(dori_ui::ui::Ui&)> action;
};

// VBox (spacing 14) [title row, content]: the title ("t-title-sm"), the
// subtitle ("t-muted") and, pushed to the right, the link ("t-link").
NodeId section(dori_ui::ui::Ui& ui, std::string_view title, std::optional<std::string> subtitle,
               std::optional<SectionLink> link, NodeId content);

}  // namespace dori_launcher::screens::store::view
