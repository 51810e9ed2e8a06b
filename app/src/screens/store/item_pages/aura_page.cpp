// The store page of one aura: the aura on its stage (the card, then the
// player's figure) beside its look panel, whose changes reach the stage at
// once, owned or not; and the purchase card for the aura.

#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/auras.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/aura_stage.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;

constexpr double kStageWidth = 420;
constexpr double kStageHeight = 480;

}  // namespace

void show_aura(const app::AppPtr& app, Ui& ui, const data::auras::Aura& aura) {
  const Account account = app->account();
  const AuraLookCell look = std::make_shared<data::auras::AuraLook>(data::auras::look(app->env().data_dir, aura.id));
  const NodeId stage = aura_stage(ui, account, aura.id, look, kStageWidth, kStageHeight);
  ui.remove_class(stage, "cape-stage");
  ui.remove_class(stage, "showcase-stage");
  ui.set_style(stage, "-fx-background-color: transparent; -fx-border-color: transparent;");

  const std::string full_id = "aura_" + aura.id;
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(aura.price)).price;

  PageSpec spec;
  spec.features = {"Seen by every Dori Client player", "Your colour, size, speed and density"};
  spec.accent = aura.accent;
  spec.category = "Auras";
  spec.name = aura.name;
  spec.description = aura.description;
  spec.stage = stage;
  spec.hint = account ? "Drag to rotate  \u00b7  scroll to zoom" : "Sign in to see it on your own skin";
  spec.editor = aura_look_panel(ui, aura.id, [look](const data::auras::AuraLook& l) { *look = l; });
  spec.rarity = widgets::rarity_of(full_id, price);
  const NodeId frame =
      page_frame(ui, std::move(spec),
                 equip_purchase(aura.id, full_id, price, aura.in_store, "aura",
                                {&data::auras::is_owned, &data::auras::equipped, &data::auras::set_equipped}));

  app->set_page_action(
      std::make_shared<const std::function<void(Ui&)>>([aura](Ui& u) { show_aura(app::app(), u, aura); }));
  app->set_content(ui, frame);
  shell::nav_rail::set_active(app, ui, "store");
}

}  // namespace dori_launcher::screens::store::item_pages
