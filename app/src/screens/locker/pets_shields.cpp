// The PETS and SHIELD sections: every item of the kind, owned or not, the
// ones not owned dimmed, a hint under the grid (how the item works, or where
// to buy the one chosen) and the action bar only when there is something to
// change.

#include <algorithm>
#include <memory>

#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/locker/cosmetics.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;

constexpr double kNotOwned = 0.45;
// A pet's picture in its 104 px cell box, inset by the 10 px the name bar
// under it keeps at its sides.
constexpr double kPetPicture = 84;

NodeId hint_label(Ui& ui, std::string_view text) { return widgets::text_label(ui, "stage-hint", text, true); }

// The item's cell, dimmed when the player does not own it.
NodeId offer_cell(Ui& ui, NodeId picture, CellLook look, bool owned, Action choice) {
  const NodeId cell = item_cell(ui, picture, look, std::move(choice));
  if (!owned) ui.set_opacity(cell, kNotOwned);
  return cell;
}

// The bar when the current item is owned and not the one worn, or when
// nothing is current while something is worn.
void equip_bar(Ui& ui, NodeId page, NodeId panel, const std::string& current, bool current_owned,
               const std::optional<std::string>& equipped, const std::string& name, Action equip) {
  const bool change = current.empty() ? equipped.has_value() : current_owned && current != equipped.value_or("");
  if (!change) return;
  ui.insert_child(panel, Ui::kEnd, action_bar_with(ui, page, name, false, std::move(equip), nullptr, {}));
}

bool shield_visible(const data::shields::Shield& shield, bool owner) {
  return owner || shield.price == 0 || data::shields::is_owned(shield.id);
}

}  // namespace

std::string pet_hint(std::string_view current) {
  if (current.empty() || data::pets::is_owned(current)) {
    return "Your pet follows you in game. Tricks, size and when it reacts to hits are the Pets module's settings in "
           "game.";
  }
  const auto record = data::pets::find(cosmetics(), current);
  const std::string price = record ? coin_price(record->id, record->price) : "open the Store";
  return data::pets::display_name(std::string(current)) + " is in the Store - " + price +
         ". Buy it there and it's yours to take out here.";
}

std::string shield_hint(std::string_view current) {
  if (current.empty() || data::shields::is_owned(current)) {
    return "Your shield skin shows on the shield you hold and block with - for you and every Dori player around "
           "you. A shield with a banner on it keeps its banner.";
  }
  const bool owner = dori_core::network::backend()->is_owner();
  std::string price = "open the Store";
  for (const data::shields::Shield& shield : data::shields::all(cosmetics())) {
    if (shield.id == current && shield_visible(shield, owner)) price = coin_price("shield_" + shield.id, shield.price);
  }
  return data::shields::display_name(cosmetics(), std::string(current)) + " is in the Store - " + price +
         ". Buy it there and it's yours to equip here.";
}

NodeId pets_section(Ui& ui, NodeId page) {
  const auto equipped = worn_kept().pet;
  const std::string current = pet_pick();
  const auto pets = data::pets::builtins();
  const NodeId panel = section_panel(ui, "Pets", static_cast<std::uint32_t>(pets->size()), {});
  const NodeId grid = tile_grid(ui);
  ui.insert_child(grid, Ui::kEnd, none_cell(ui, !equipped, pet_choice(page, "")));
  for (const data::pets::BuiltinPet& pet : *pets) {
    const CellLook look{kPetPicture, pet.accent, pet.name, pet.key == equipped.value_or("")};
    ui.insert_child(grid, Ui::kEnd,
                    offer_cell(ui, pet_thumb(ui, pet.key, kPetPicture), look, data::pets::is_owned(pet.key),
                               pet_choice(page, pet.key)));
  }
  section_scroll(ui, panel, {grid, hint_label(ui, pet_hint(current))});
  equip_bar(ui, page, panel, current, !current.empty() && data::pets::is_owned(current), equipped,
            data::pets::display_name(current.empty() ? std::nullopt : std::optional(current)),
            pet_equip(page, current));
  return panel;
}

NodeId shields_section(Ui& ui, NodeId page) {
  const auto equipped = worn_kept().shield;
  const std::string current = shield_pick();
  const bool owner = dori_core::network::backend()->is_owner();
  std::vector<data::shields::Shield> visible = data::shields::all(cosmetics());
  std::erase_if(visible, [owner](const data::shields::Shield& s) { return !shield_visible(s, owner); });

  const NodeId panel = section_panel(ui, "Shields", static_cast<std::uint32_t>(visible.size()), {});
  const NodeId grid = tile_grid(ui);
  ui.insert_child(grid, Ui::kEnd, none_cell(ui, !equipped, shield_choice(page, "")));
  // The cells the first frame shows with it, the rest over the next frames.
  const auto shown = std::make_shared<const std::vector<data::shields::Shield>>(std::move(visible));
  fill_cells(ui, grid, shown->size(), [shown, equipped, grid, page](Ui& u, std::size_t i) {
    const data::shields::Shield& shield = (*shown)[i];
    // The "preview" file's picture, loaded off the UI thread; a shield
    // without one keeps the empty view.
    const NodeId picture = u.image_view(std::nullopt);
    u.set_fit_width(picture, 96);
    u.set_preserve_ratio(picture, true);
    u.set_smooth(picture, true);
    screens::store::art::load_catalog_image(u, picture, data::shields::file(shield, "preview"), "shield");
    const CellLook look{96, shield.accent, shield.name, shield.id == equipped.value_or("")};
    u.insert_child(grid, Ui::kEnd,
                   offer_cell(u, picture, look, data::shields::is_owned(shield.id), shield_choice(page, shield.id)));
  });
  section_scroll(ui, panel, {grid, hint_label(ui, shield_hint(current))});
  equip_bar(ui, page, panel, current, !current.empty() && data::shields::is_owned(current), equipped,
            data::shields::display_name(cosmetics(), current.empty() ? std::nullopt : std::optional(current)),
            shield_equip(page, current));
  return panel;
}

}  // namespace dori_launcher::screens::locker::view
