// The store page of one pet: its sprite sheet playing on the stage (the
// large sheet on a picture this size) and the purchase card.

#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/pets.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace pets = dori_core::data::pets;

constexpr double kPetStageWidth = 420;
constexpr double kPetStageHeight = 480;
// Kept below both stage sides: 400 against a width of 420 leaves 20 to spare.
constexpr double kPetPictureSize = 400;

// Both directions of the card's button end here: an equip passes the pet's key, a take-off passes
// nullopt.
dori::Status set_pet(const dori_core::Env& env, const std::optional<std::string>& key) {
  return pets::set_equipped(env.data_dir, key);
}

}  // namespace

void show_pet(const app::AppPtr& app, Ui& ui, const pets::Pet& pet) {
  last_shown() = Shown{"pet", pet.id};
  const NodeId stage = ui.stack_pane({});
  ui.add_class(stage, "cape-stage");
  dori_ui::layout::set_fixed_size(ui, stage, kPetStageWidth, kPetStageHeight);
  const art::PetSheet picture = art::pet_sheet_async(art::pet_picture(ui, pet, kPetPictureSize, true), pet.sheet_hd);
  ui.insert_child(stage, Ui::kEnd, picture.view);

  const std::string& full_id = pet.id;
  // The rarity and the purchase card both take this one price, so the two can't disagree on the
  // page.
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(pet.price)).price;

  PageSpec spec;
  spec.features = {"Walks and flies with you, does tricks when you stand still",
                   "Rides on your shoulder, celebrates your kills", "Every Dori player around you sees it"};
  spec.accent = pet.accent;
  spec.category = "Pets";
  spec.name = pet.name;
  spec.description = pet.description;
  spec.stage = stage;
  spec.hint = "Follows you in every game";
  spec.rarity = widgets::rarity_of(full_id, price);
  // The worn field is compared with the id given to equip_purchase, so that id has to be in the
  // form set_pet stores.
  const EquipSetting setting{&pets::is_owned, &locker::view::WornFiles::pet, &set_pet};
  // Two ids go in: pet.key is what is owned, worn and written, while full_id is what is bought,
  // priced and wishlisted.
  const NodeId frame = page_frame(ui, std::move(spec), equip_purchase(pet.key, full_id, price, pet.in_store, "pet", setting));

  // The rebuild callback keeps its own copy of the pet, since the caller's reference may be gone
  // when it runs.
  show_page(app, ui, frame, [pet](Ui& u) { show_pet(app::app(), u, pet); });
}

}  // namespace dori_launcher::screens::store::item_pages
