// The HEADWEAR and BODYWEAR sections: one builder with a head flag. A bar
// of slot chips, the items of the selected slot, and for the current item
// its colour and placement card or what it costs; the current item is tried
// on in the preview while the section is open.

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

#include "dori/core/data/wear.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/locker/cosmetics.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::color::Color;
using dori_ui::ui::Ui;
namespace wear = dori_core::data::wear;

// One button of the slot bar. Two chips may name the same slot, as the two wrist chips do, and
// hand_fx then tells them apart.
struct Chip {
  std::string_view slot, label, icon;
  bool hand_fx = false;
};
// In slot order, the Hand FX chip right after the wrist's own.
constexpr std::array<Chip, 11> kChips = {{{"head", "Hats", "hat"},
                                          {"ears", "Ears", "ears"},
                                          {"face", "Glasses", "glasses"},
                                          {"mask", "Masks", "mask"},
                                          {"headband", "Headbands", "headband"},
                                          {"neck", "Neck", "necklace"},
                                          {"wrist", "Hands", "watch"},
                                          {"wrist", "Hand FX", "sparkles", true},
                                          {"feet", "Shoes", "shoe"},
                                          {"ankle", "Foot FX", "sparkles"},
                                          {"back", "Back", "backpack"}}};

// Guards the slot name kept in the state, which is a plain string and could be empty or no slot at
// all.
bool known_slot(std::string_view slot) { return std::find(wear::kSlots.begin(), wear::kSlots.end(), slot) != wear::kSlots.end(); }

// A copy of the slot choice taken in one go, so the whole section is drawn from the same values.
// hand_fx is true only together with the wrist slot.
struct SlotShown {
  std::string slot;
  bool hand_fx = false;
  std::optional<std::string> chosen;
};

// The stored slot when it is one of this kind's, else the kind's first;
// a new slot drops the Hand FX mode and the chosen item.
SlotShown settle_slot(bool head) {
  auto s = state();
  // Going from Headwear with "ears" shown to Bodywear fails the second test, so the slot becomes
  // "neck" and the chosen item is forgotten. Going on within one kind keeps both.
  if (known_slot(s->wear_slot_shown) && wear::is_head_slot(s->wear_slot_shown) == head) {
    return SlotShown{s->wear_slot_shown, s->wear_slot_shown == "wrist" && s->wear_slot_flag, s->chosen_wear_item};
  }
  // The body kind starts at "neck" as long as that counts as a body slot, and at "wrist"
  // otherwise, so the slot stored here passes the kind test the next time.
  s->wear_slot_shown = head ? "head" : (wear::is_head_slot("neck") ? "wrist" : "neck");
  s->wear_slot_flag = false;
  s->chosen_wear_item.reset();
  return SlotShown{s->wear_slot_shown, false, std::nullopt};
}

// Tries the item on only when the slot's try-on entry differs: each set
// starts the worn-item builds and a look sync.
void try_on_once(std::string_view slot, const std::optional<std::string>& item) {
  if (const auto map = wear::try_on()) {
    // An entry that holds the same value ends the call, while a slot without an entry is always
    // set, even to no item. The map is released before set_try_on runs.
    const auto entry = std::find_if(map->begin(), map->end(), [&](const auto& e) { return e.first == slot; });
    if (entry != map->end() && entry->second == item) return;
  }
  wear::set_try_on(slot, item);
}

bool in_grid(const wear::WearItem& item, const SlotShown& shown) {
  if (item.slot != shown.slot) return false;
  // The wrist slot is split by key: with Hand FX on, only keys starting with "fx_" pass; with it
  // off, only the others do. For any other slot the flag plays no part.
  return shown.slot != "wrist" || item.key.starts_with("fx_") == shown.hand_fx;
}

NodeId slot_bar(Ui& ui, NodeId page, bool head, const SlotShown& shown) {
  const NodeId bar = ui.flow_pane({}, 4, 4);
  ui.add_class(bar, "wear-slot-bar");
  for (const Chip& chip : kChips) {
    if (wear::is_head_slot(chip.slot) != head) continue;
    // Both wrist chips match the shown slot, so the flag decides which one is lit; without that
    // test they would light up together.
    const bool active = chip.slot == shown.slot && (chip.slot != "wrist" || chip.hand_fx == shown.hand_fx);
    const NodeId button = ui.button(chip.label);
    std::vector<std::string> classes{"button", "wear-slot-chip", "no-motion"};
    if (active) classes.emplace_back("wear-slot-chip-active");
    ui.set_classes(button, std::move(classes));
    ui.set_graphic(button, ui.icon(chip.icon, active ? Color{1, 1, 1, 1} : Color::parse("#A6A6B0"), 14, 1.8));
    ui.set_graphic_text_gap(button, 5);
    ui.set_min_width(button, dori_ui::layout::kUsePref);
    widgets::set_action(ui, button, wear_slot_chip(page, std::string(chip.slot), chip.hand_fx));
    ui.insert_child(bar, Ui::kEnd, button);
  }
  return bar;
}

std::string_view empty_text(bool head, const SlotShown& shown) {
  if (head) return "Nothing for this slot yet - the Store's Headwear tab has hats, ears, glasses, masks and headbands.";
  // The "ankle" slot is the Foot FX chip, so it shares the effects text with Hand FX.
  if (shown.hand_fx || shown.slot == "ankle") {
    return "No effects yet - the Store's Bodywear tab has them under Hand FX and Foot FX.";
  }
  return "Nothing for this slot yet - the Store's Bodywear tab has chains, watches, shoes and backpacks.";
}

// The colour panel for a recolourable item, then the placement panel for
// the slots it moves in; none when neither applies.
std::optional<NodeId> wear_card(Ui& ui, const wear::WearItem& item) {
  // This looks for a file called "mask" among the item's files, which is not the same as the
  // "mask" slot tested below: glasses with such a file get both panels.
  const bool has_mask = std::any_of(item.files.begin(), item.files.end(), [](const auto& f) { return f.first == "mask"; });
  const bool colour = has_mask || item.key.starts_with("fx_");
  const bool placed = item.slot == "face" || item.slot == "mask" || item.slot == "back";
  if (!colour && !placed) return std::nullopt;
  std::vector<NodeId> panels;
  if (colour) panels.push_back(screens::store::item_pages::wear_color_panel(ui, item.key));
  if (placed) panels.push_back(screens::store::item_pages::wear_height_panel(ui, item));
  const NodeId card = ui.vbox(panels, 14);
  ui.add_class(card, "card");
  ui.set_padding(card, {16, 16, 16, 16});
  return card;
}

// The items the player owns, or every item for the owner account; an "fx_"
// item the effects do not know is left out.
std::vector<wear::WearItem> offered_wear(bool owner) {
  std::vector<wear::WearItem> items = wear::catalog_items(cosmetics());
  // The test for unknown effects comes first and holds for the owner account as well; ownership is
  // asked only for everyone else.
  std::erase_if(items, [owner](const wear::WearItem& item) {
    return !counts_as_worn(item.key) || (!owner && !wear::is_owned(item.key));
  });
  return items;
}

// The cell maker and the items are shared pointers because cells may still be filled in after
// wear_section has returned.
void fill_grid(Ui& ui, NodeId grid, std::shared_ptr<const CellMaker> cell,
               std::shared_ptr<const std::vector<wear::WearItem>> shown) {
  fill_cells(ui, grid, shown->size(), [cell, shown](Ui& u, std::size_t i) {
    (*cell)(u, (*shown)[i].key, screens::store::art::catalog_image_view(u, (*shown)[i], 150), 150);
  });
}

}  // namespace

// Settles the slot, tries on the current item, then builds the panel from the top down: slot
// chips, grid, the item's card or price, and the action bar. Building the section therefore also
// changes the preview and may reset the stored slot.
NodeId wear_section(Ui& ui, NodeId page, bool head) {
  const SlotShown shown = settle_slot(head);
  const std::optional<std::string> worn = worn_in_slot(worn_kept(), shown.slot);
  // A chosen item goes before the worn one, so the player can look at something without wearing
  // it.
  const std::optional<std::string> current = shown.chosen ? shown.chosen : worn;
  try_on_once(shown.slot, current);

  const std::vector<wear::WearItem> items = offered_wear(dori_core::network::backend()->is_owner());
  // The number in the heading covers all slots of the kind, not just the one shown: three hats and
  // two masks make 5 on either chip.
  const auto count = std::count_if(items.begin(), items.end(),
                                   [head](const wear::WearItem& item) { return wear::is_head_slot(item.slot) == head; });
  const NodeId panel =
      section_panel(ui, head ? "Headwear" : "Bodywear", static_cast<std::uint32_t>(count), {get_more_button(ui)});

  const NodeId grid = tile_grid(ui);
  const CellMaker cell = wear_cell_maker(items, worn, grid, [page, slot = shown.slot](const std::string& id) {
    return wear_choice(page, slot, id);
  });
  // The cell with the empty id stands for wearing nothing. It is made before fill_grid so that it
  // comes first in the grid.
  cell(ui, "", ui.icon("close", Color::parse("#5A5A63"), 26, 1.9), std::nullopt);
  auto in_slot = std::make_shared<std::vector<wear::WearItem>>();
  for (const wear::WearItem& item : items) {
    if (in_grid(item, shown)) in_slot->push_back(item);
  }
  // Read now, because the list is moved away in the next line.
  const bool any = !in_slot->empty();
  fill_grid(ui, grid, std::make_shared<const CellMaker>(cell), std::move(in_slot));

  std::vector<NodeId> column{slot_bar(ui, page, head, shown), grid};
  // The search runs over all offered items, not just those in the grid: with Hand FX shown, the
  // worn wrist item may be a watch that the grid leaves out.
  const auto found = current ? std::find_if(items.begin(), items.end(),
                                            [&](const wear::WearItem& item) { return item.key == *current; })
                             : items.end();
  const bool listed = found != items.end();
  // Listed but not owned happens for the owner account only, as offered_wear drops such items for
  // other players. These get the price text in place of the card.
  const bool owned = listed && wear::is_owned(found->key);
  if (owned) {
    if (const auto card = wear_card(ui, *found)) column.push_back(*card);
  } else if (listed) {
    column.push_back(widgets::text_label(
        ui, "t-muted",
        found->name + " isn't yours yet - " + coin_price("wear_" + found->key, found->price) +
            " in the Store (or the owner panel's Give).",
        true));
  }
  if (!any) column.push_back(widgets::text_label(ui, "t-muted", empty_text(head, shown), true));
  section_scroll(ui, panel, column);

  // An item that is worn but no longer offered still gets its bar, under its key for want of a
  // name, so it can be taken off. One that is listed but not owned gets none.
  if (current && (!listed || owned)) {
    const bool is_worn = current == worn;
    ui.insert_child(panel, Ui::kEnd,
                    action_bar_with(ui, page, listed ? found->name : *current, is_worn,
                                    wear_equip(page, shown.slot, *current, is_worn), nullptr, {}));
  }
  return panel;
}

}  // namespace dori_launcher::screens::locker::view
