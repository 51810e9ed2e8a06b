// The store page of one aura: the aura on its stage (the card, then the
// player's figure) beside its look panel, whose changes reach the stage at
// once, owned or not; and the purchase card for the aura.

#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/auras.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/aura_stage.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;

}  // namespace

void show_aura(const app::AppPtr& app, Ui& ui, const data::auras::Aura& aura) {
  const Account account = app->account();
  const AuraLookCell look = std::make_shared<data::auras::AuraLook>(worn_state::aura_look(aura.id));
  const NodeId stage = aura_stage(ui, account, aura.id, look, kStageWidth, kStageHeight);
  unframed_stage(ui, stage);

  const std::string full_id = "aura_" + aura.id;
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(aura.price)).price;

  PageSpec spec;
  spec.features = {"Seen by every Dori Client player", "Your colour, size, speed and density"};
  spec.accent = aura.accent;
  spec.category = "Auras";
  spec.name = aura.name;
  spec.description = aura.description;
  spec.stage = stage;
  spec.hint = player_figure_hint(account.has_value());
  spec.editor = aura_look_panel(ui, aura.id, [look](const data::auras::AuraLook& l) { *look = l; });
  spec.rarity = widgets::rarity_of(full_id, price);
  const NodeId frame =
      page_frame(ui, std::move(spec),
                 equip_purchase(aura.id, full_id, price, aura.in_store, "aura",
                                {&data::auras::is_owned, &locker::view::WornFiles::aura_stored, &data::auras::set_equipped}));

  show_page(app, ui, frame, [aura](Ui& u) { show_aura(app::app(), u, aura); });
}

}  // namespace dori_launcher::screens::store::item_pages
