// The store page of one shield skin: the shield turning on its stage (or
// its sprite sheet), three feature lines and the purchase card.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/shields.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/shield_viewer.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace shields = dori_core::data::shields;

// The viewer is sized apart from the stage that holds it, whose width and height are the shared
// `kStageWidth` and `kStageHeight`.
constexpr double kViewerWidth = 400;
constexpr double kViewerHeight = 440;

// An animated glow needs at least two frames and the glow picture.
bool has_animated_glow(const shields::Shield& shield) {
  // The model is tested before its frame count is read, so a shield without one is simply not
  // animated. One frame with a glow file is still not animated, and neither are two frames without
  // the file.
  return shield.model && shield.model->frames >= 2 && shields::file(shield, "glow");
}

}  // namespace

void show_shield(const app::AppPtr& app, Ui& ui, const shields::Shield& shield) {
  last_shown() = Shown{"shield", shield.id};
  const NodeId stage = ui.stack_pane({});
  ui.add_class(stage, "cape-stage");
  dori_ui::layout::set_fixed_size(ui, stage, kStageWidth, kStageHeight);
  ui.insert_child(stage, Ui::kEnd, art::shield_viewer(ui, shield, kViewerWidth, kViewerHeight));

  // The price, rarity and purchase go by this prefixed id, while owning and equipping go by the
  // bare `shield.id`; `equip_purchase` takes both.
  const std::string full_id = "shield_" + shield.id;
  // The catalogue price is only the fallback, used as it is when there is no store state.
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(shield.price)).price;

  PageSpec spec;
  spec.features = {"A skin for the shield in your hand - held, blocking, first and third person",
                   has_animated_glow(shield) ? "Front and back are both designed, with an animated glow"
                                             : "Front and back are both designed",
                   "Every Dori player around you sees it"};
  spec.accent = shield.accent;
  spec.category = "Shields";
  spec.name = shield.name;
  spec.description = shield.description;
  spec.stage = stage;
  spec.hint = "Drag to turn";
  spec.rarity = widgets::rarity_of(full_id, price);
  const EquipSetting setting{&shields::is_owned, &locker::view::WornFiles::shield, &shields::set_equipped};
  // The spec is moved away here, so every field has to be set above this call.
  const NodeId frame =
      page_frame(ui, std::move(spec), equip_purchase(shield.id, full_id, price, shield.in_store, "shield", setting));

  // The callback rebuilds the page from its own copy of the shield, since the reference passed in
  // may be gone by then.
  show_page(app, ui, frame, [shield](Ui& u) { show_shield(app::app(), u, shield); });
}

}  // namespace dori_launcher::screens::store::item_pages
