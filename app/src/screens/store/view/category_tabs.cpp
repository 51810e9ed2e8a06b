// The Store's kind tabs and the Bundles tab: each kind's list kept to what
// the player may see there (in the store, owned, or every item for staff),
// in the list's own order, as sections of tiles or a short muted line.

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/view/featured_rows.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace data = dori_core::data;
using dori_ui::ui::Ui;


// The items in the store or owned, and for staff every item.
template <class Record, class Owned>
std::vector<Record> visible(std::vector<Record> list, Owned owned, bool staff) {
  // Erases from its own copy of the list, so the order of what remains is unchanged. An owned item
  // stays visible after it has left the store.
  std::erase_if(list, [&](const Record& r) { return !(r.in_store || owned(r) || staff); });
  return list;
}

void muted(Ui& ui, NodeId box, std::string_view text) {
  ui.insert_child(box, Ui::kEnd, widgets::text_label(ui, "t-muted", text));
}

void append(Ui& ui, NodeId box, std::string_view title, std::optional<std::string> subtitle, NodeId content) {
  ui.insert_child(box, Ui::kEnd, section(ui, title, std::move(subtitle), std::nullopt, content));
}

// The empty text of a kind ("auras" gives "No auras in the Store ...").
std::string nothing_of(std::string_view kind) {
  return "No " + std::string(kind) + " in the Store right now - check back soon.";
}

// One section of a filled grid, or the kind's empty text.
template <class Record>
void kind_section(Ui& ui, NodeId box, std::vector<Record> items, std::string_view kind, std::string_view title,
                  std::string_view subtitle) {
  // Must come before the move below, which takes the items out of the list.
  if (items.empty()) return muted(ui, box, nothing_of(kind));
  append(ui, box, title, std::string(subtitle), tile_grid(ui, std::move(items), kTileWidth));
}

// Gives each collection a section, in the order store_collections lists them, then gathers wings
// without a known collection under one heading. Unlike the other kinds it starts from
// data::wings::in_store and does not go through visible, so neither ownership nor staff is asked
// about here.
void wings_tab(Ui& ui, NodeId box, const dori_core::Env& env) {
  const std::vector<data::wings::Wing> wings = data::wings::in_store(env);
  for (const data::catalog::Collection& collection : data::wings::store_collections(env)) {
    std::vector<data::wings::Wing> in;
    // Copies and does not move, because the full list is scanned again for the next collection and
    // for the rest.
    std::copy_if(wings.begin(), wings.end(), std::back_inserter(in),
                 [&](const data::wings::Wing& w) { return w.collection == collection.id; });
    // A collection with no wings in the list gets no heading.
    if (in.empty()) continue;
    const std::string subtitle = std::to_string(in.size()) + " pairs of animated 3D wings";
    append(ui, box, collection.name, subtitle, wings_grid(ui, std::move(in)));
  }
  std::vector<data::wings::Wing> rest;
  // Takes the wings whose collection id finds no collection at all.
  std::copy_if(wings.begin(), wings.end(), std::back_inserter(rest),
               [&](const data::wings::Wing& w) { return !data::wings::collection(env, w.collection); });
  if (rest.empty()) return;
  const std::string subtitle = std::to_string(rest.size()) + " pairs";
  append(ui, box, "More wings", subtitle, wings_grid(ui, std::move(rest)));
}

// The wear sections in their order; a slot of the ten, and for the wrist
// whether the id starts with "fx_", picks one (`slot_category`'s title).
constexpr std::array<std::string_view, 11> kWearSections = {"Hats",      "Ears", "Glasses", "Masks",   "Headbands",
                                                            "Neck",      "Hands", "Hand FX", "Shoes",  "Foot FX",
                                                            "Back"};

// Serves both wear tabs: head picks the head slots or all the others. The items are then sorted
// into one group per entry of kWearSections, and each group that has items becomes a section.
void wear_tab(Ui& ui, NodeId box, KindLists& lists, bool head, bool staff) {
  std::vector<data::wear::WearItem> items =
      visible(lists.wear(), [](const data::wear::WearItem& i) { return data::wear::is_owned(i.key); }, staff);
  // Drops the other tab's items before the empty check, so a tab with nothing of its own shows its
  // empty text even when the other has items.
  std::erase_if(items, [&](const data::wear::WearItem& i) { return data::wear::is_head_slot(i.slot) != head; });
  if (items.empty()) return muted(ui, box, nothing_of(head ? "headwear" : "bodywear"));
  std::array<std::vector<data::wear::WearItem>, kWearSections.size()> groups;
  for (data::wear::WearItem& item : items) {
    // A slot outside the ten has no section.
    if (std::find(data::wear::kSlots.begin(), data::wear::kSlots.end(), item.slot) == data::wear::kSlots.end()) continue;
    // The position found is also the group's index: "Neck" gives 5. Each title slot_category
    // returns for the ten slots must therefore stand in kWearSections, word for word, or the index
    // would lie past the last group. The title is read before the item is moved away.
    const auto at = std::find(kWearSections.begin(), kWearSections.end(), data::wear::slot_category(item));
    groups[static_cast<std::size_t>(at - kWearSections.begin())].push_back(std::move(item));
  }
  bool first = true;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].empty()) continue;
    std::optional<std::string> subtitle;
    // exchange returns true once, so the hint goes to the first section actually shown: with no
    // hats, it stands over Ears.
    if (std::exchange(first, false)) subtitle = "One per slot, all worn at once \u00b7 recolour most of them";
    append(ui, box, kWearSections[i], std::move(subtitle), tile_grid(ui, std::move(groups[i]), kTileWidth));
  }
}

// Builds the cards straight into a grid and then looks at whether the grid has any children to
// choose between the section and the empty text.
void bundles_tab(Ui& ui, NodeId box, KindLists& lists) {
  const NodeId grid = bundle_card_grid(ui);
  for (const StoreBundle& bundle : lists.bundles()) ui.insert_child(grid, Ui::kEnd, bundle_card(ui, bundle, lists));
  if (ui.children(grid).empty()) {
    // The grid has not been put into the box yet, so nothing else would remove it along with the
    // page.
    ui.destroy(grid);
    return muted(ui, box, "No bundles right now.");
  }
  append(ui, box, "Bundles", "Whole sets for less", grid);
}

}  // namespace

// Fills the box with the content of one tab, chosen by its number. The lists are made anew on each
// call, so a page built again reads them again.
void tab_content(Ui& ui, NodeId box, std::uint8_t tab) {
  const dori_core::Env& env = app::app()->env();
  const auto state = store_state();
  // Without a network state nobody counts as staff, and the tabs show just what is in the store or
  // owned.
  const bool staff = state && dori_net::social::store::is_owner(*state);
  KindLists lists;
  switch (tab) {
    case 1:
      return wings_tab(ui, box, env);
    case 2: {
      // Can be null; then no cloak counts as owned and only those in the store are listed.
      const auto backend = dori_core::network::backend();
      // Staff is passed as false, so staff see the same cloaks here as other players do.
      std::vector<data::catalog::CapeOffer> capes = visible(
          lists.capes(), [&](const data::catalog::CapeOffer& c) { return backend && backend->is_owned(c.id); }, false);
      // Counted before the list is moved into the grid on the next line; afterwards its size would
      // no longer be the number of cloaks.
      const std::string subtitle = std::to_string(capes.size()) + " cloaks";
      return append(ui, box, "Animated cloaks", subtitle, cloak_grid(ui, std::move(capes), kTileWidth));
    }
    case 3: {
      std::vector<data::auras::Aura> auras =
          visible(lists.auras(), [](const data::auras::Aura& a) { return data::auras::is_owned(a.id); }, staff);
      // Checked while the list still holds its items, since the grid takes them over below.
      if (auras.empty()) return muted(ui, box, nothing_of("auras"));
      return append(ui, box, "Auras", "Animated effects around you \u00b7 your colour, size and speed",
                    aura_grid(ui, std::move(auras), kTileWidth));
    }
    case 4: {
      // As with cloaks, staff get no extra items in this tab.
      std::vector<data::emotes::EmoteOffer> emotes =
          visible(lists.emotes(), [](const data::emotes::EmoteOffer& e) { return data::emotes::is_owned(e.id); }, false);
      if (emotes.empty()) return muted(ui, box, nothing_of("emotes"));
      return append(ui, box, "Emotes", "Hold B in game for your emote wheel \u00b7 particles and sounds included",
                    emote_row(ui, std::move(emotes), kTileWidth));
    }
    case 5:
      return kind_section(
          ui, box,
          visible(lists.effects(), [](const data::kill_fx::KillEffect& k) { return data::kill_fx::is_owned(k.id); },
                  staff),
          "kill effects", "Kill effects", "Custom particles and sounds where your kills fall \u00b7 your colour");
    // Both wear tabs share one call: 6 shows the head slots and 7 the rest.
    case 6:
    case 7:
      return wear_tab(ui, box, lists, tab == 6, staff);
    case 8:
      return kind_section(
          ui, box, visible(lists.pets(), [](const data::pets::Pet& p) { return data::pets::is_owned(p.key); }, staff),
          "pets", "Pets", "They follow you everywhere, do tricks and ride on your shoulder \u00b7 hover to see them move");
    case 9:
      return kind_section(
          ui, box,
          visible(lists.shields(), [](const data::shields::Shield& s) { return data::shields::is_owned(s.id); }, staff),
          "shields", "Shields", "A new look for the shield you hold and block with \u00b7 hover to see both sides");
    case kBundlesTab:
      return bundles_tab(ui, box, lists);
    // A number without a case of its own leaves the box as it was, with no text and no section.
    default:
      return;
  }
}

}  // namespace dori_launcher::screens::store::view
