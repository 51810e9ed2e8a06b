// The store's bundle list, item prices, unowned wishlist, saving price row
// and the section frame.

#include "dori/launcher/screens/store/view/records.hpp"

#include "dori/launcher/screens/store/view/kind_lists.hpp"

#include "parts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace social_store = dori_net::social::store;

// A missing key and a value of another type both read as an empty string, since get is reached
// only after the type check.
std::string text_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An element that is no object gives a default record, and entries of "items" that are no strings
// are dropped. A missing price becomes 0, not the negative value that marks a bundle without a
// price of its own.
StoreBundle bundle_of(const Json& element) {
  StoreBundle b;
  if (!element.is_object()) return b;
  b.id = text_of(element, "id");
  b.name = text_of(element, "name");
  b.description = text_of(element, "description");
  if (const auto items = element.find("items"); items != element.end() && items->is_array()) {
    for (const Json& item : *items) {
      if (item.is_string()) b.items.push_back(item.get<std::string>());
    }
  }
  b.price = whole_number(element, "price");
  return b;
}

}  // namespace

// None means the reply holds no list, which sends store_bundles to the wing collections. An empty
// "bundles" array is an answer of its own and gives an empty list. The result has one record per
// element, in the reply's order, malformed ones included.
std::optional<std::vector<StoreBundle>> bundles_in(const Json& catalog) {
  if (!catalog.is_object()) return std::nullopt;
  const auto list = catalog.find("bundles");
  if (list == catalog.end() || !list->is_array()) return std::nullopt;
  std::vector<StoreBundle> out;
  out.reserve(list->size());
  for (const Json& element : *list) out.push_back(bundle_of(element));
  return out;
}

std::vector<StoreBundle> wing_collection_bundles(const std::vector<dori_core::data::catalog::Collection>& collections,
                                                 const dori_core::Env& env) {
  std::vector<StoreBundle> out;
  if (collections.empty()) return out;
  const std::vector<dori_core::data::wings::Wing> wings = dori_core::data::wings::in_store(env);
  for (const auto& collection : collections) {
    // The price of -1 says that the collection has none of its own; bundle_price then shows the
    // sum of its items.
    StoreBundle b{collection.id, collection.name, collection.description.value_or(""), {}, -1};
    for (const auto& wing : wings) {
      // The store id carries the prefix that price_of looks for: a wing with id "x" is listed as
      // "wings_x".
      if (wing.collection == collection.id) b.items.push_back("wings_" + wing.id);
    }
    // A collection with fewer than two wings in the store makes no bundle.
    if (b.items.size() >= 2) out.push_back(std::move(b));
  }
  return out;
}

std::vector<StoreBundle> store_bundles(const std::optional<Json>& service) {
  if (service) {
    if (auto listed = bundles_in(*service)) return std::move(*listed);
  }
  const dori_core::Env& env = app::app()->env();
  return wing_collection_bundles(dori_core::data::wings::store_collections(env), env);
}

std::vector<StoreBundle> store_bundles() {
  const auto state = store_state();
  return store_bundles(state ? social_store::cached_object(*state) : std::nullopt);
}

// The prefix picks the list to search, so a kind's list is asked for only when the id could be in
// it. An id whose prefixed list has no match still goes on to the cloaks, whose ids are compared
// whole. The record's price is only the fallback for service_price, and an id found nowhere costs
// 0.
std::int32_t price_of(const std::string& item_id, KindLists& lists) {
  if (item_id.starts_with("wings_")) {
    if (const auto* wings = lists.wings()) {
      for (const auto& wing : *wings) {
        if ("wings_" + wing.id == item_id) return service_price(item_id, wing.price);
      }
    }
  }
  if (item_id.starts_with("aura_")) {
    for (const auto& aura : lists.auras()) {
      if ("aura_" + aura.id == item_id) return service_price(item_id, aura.price);
    }
  }
  if (item_id.starts_with("emote_")) {
    for (const auto& emote : lists.emotes()) {
      if ("emote_" + emote.id == item_id) return service_price(item_id, emote.price);
    }
  }
  for (const auto& cape : lists.capes()) {
    if (cape.id == item_id) return service_price(item_id, cape.price);
  }
  return 0;
}

// Makes lists for this one lookup. To price several items, share one KindLists through the other
// overload, as items_price does.
std::int32_t price_of(const std::string& item_id) {
  KindLists lists;
  return price_of(item_id, lists);
}

std::vector<std::string> unowned_wishlist() {
  const auto state = store_state();
  // The file is read on the wallet refresh's thread, never here.
  if (!state || !dori_net::social::wishlist::is_loaded(*state)) return {};
  // The owned ids are copied into a set so that each listed id takes one quick lookup below.
  const std::vector<std::string> owned_list = social_store::owned_ids(*state);
  const std::set<std::string> owned(owned_list.begin(), owned_list.end());
  std::vector<std::string> listed;
  {
    // The ids are copied out in a scope of their own, so what load returned is let go before the
    // filtering and sorting.
    const auto wishlist = dori_net::social::wishlist::load(*state);
    listed = wishlist->items;
  }
  std::erase_if(listed, [&](const std::string& id) { return owned.contains(id); });
  // The result is in id order, not the order of the wishlist; an id listed twice stays twice.
  std::stable_sort(listed.begin(), listed.end());
  return listed;
}

// Adds up the single prices in 64 bits. An unknown id adds 0, and an id listed twice counts twice.
std::int64_t items_price(const StoreBundle& bundle, KindLists& lists) {
  std::int64_t full = 0;
  for (const std::string& id : bundle.items) full += price_of(id, lists);
  return full;
}

// Counts entries, so a repeated owned id counts each time; without a backend nothing counts as
// owned.
std::size_t owned_items(const StoreBundle& bundle) {
  const auto backend = dori_core::network::backend();
  if (!backend) return 0;
  return static_cast<std::size_t>(std::count_if(bundle.items.begin(), bundle.items.end(),
                                                [&](const std::string& id) { return backend->is_owned(id); }));
}

void bundle_price(Ui& ui, NodeId row, const StoreBundle& bundle, double together_size, double size,
                  KindLists& lists) {
  const std::int64_t full = items_price(bundle, lists);
  // A negative price means the bundle is not sold at one price: the row shows the plain sum at
  // together_size. Any other price, 0 included, is set against that sum at the other size.
  if (bundle.price < 0) {
    ui.insert_child(row, Ui::kEnd, widgets::text_label(ui, "t-muted", "Together"));
    ui.insert_child(row, Ui::kEnd, price_label(ui, full, std::nullopt, together_size));
  } else {
    price_with_saving(ui, row, bundle.price, full, size);
  }
}

// The share of the full price saved, in whole percent: 750 instead of 1000 gives 250 * 100 / 1000
// = 25. Halves round away from zero, so 7 instead of 8 is 12.5 and gives 13. A full price of 0
// returns early, as it would be divided by.
std::int64_t saving_percent(std::int64_t price, std::int64_t full) {
  if (full == 0) return 0;
  return static_cast<std::int64_t>(
      std::round((static_cast<double>(full) - static_cast<double>(price)) * 100.0 / static_cast<double>(full)));
}

void price_with_saving(Ui& ui, NodeId parent, std::int64_t price, std::int64_t full, double size) {
  // Without a real saving there is neither a full price nor a badge. This also covers a full price
  // of 0, when no item of a bundle was found, and keeps negative percentages off the badge.
  if (price >= full) {
    ui.insert_child(parent, Ui::kEnd, price_label(ui, price, std::nullopt, size));
    return;
  }
  ui.insert_child(parent, Ui::kEnd, price_label(ui, price, full, size));
  ui.insert_child(parent, Ui::kEnd,
                  widgets::classed_label(ui, {"label", "badge", "badge-green"},
                                         "save " + std::to_string(saving_percent(price, full)) + "%"));
}

NodeId section(Ui& ui, std::string_view title, std::optional<std::string> subtitle, std::optional<SectionLink> link,
               NodeId content) {
  const NodeId head = ui.hbox({widgets::text_label(ui, "t-title-sm", title)}, 12);
  ui.set_alignment(head, dori_ui::css::Pos::BaselineLeft);
  if (subtitle) ui.insert_child(head, Ui::kEnd, widgets::text_label(ui, "t-muted", *subtitle));
  if (link) {
    const NodeId push = ui.region();
    // The empty region takes the width left over in the row and so pushes the link to its far end;
    // it has to be inserted before the label.
    ui.set_hgrow(push, dori_ui::layout::kGrowAlways);
    const NodeId label = widgets::text_label(ui, "t-link", link->text);
    ui.set_event_handler(label, dori_ui::event::EventType::Clicked,
                         [action = std::move(link->action)](Ui& u, dori_ui::event::InputEvent&) {
                           // A link may come without an action; calling an empty std::function
                           // would throw.
                           if (action) action(u);
                         });
    ui.insert_child(head, Ui::kEnd, push);
    ui.insert_child(head, Ui::kEnd, label);
  }
  return ui.vbox({head, content}, 14);
}

}  // namespace dori_launcher::screens::store::view
