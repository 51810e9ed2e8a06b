// The store page of one kill effect: the effect plays over and over on a
// card stage; "Play with sound" replays it at once with its sound; the
// volume and the colour are saved for the game, owned or not.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/kill_fx_card.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;

// Stage and card share this size, so the card fills the stage exactly.
constexpr double kCardWidth = 420;
constexpr double kCardHeight = 480;

// The card is looked up at the click, as the stage's first child, so the button needs no node of
// its own to remember. An empty stage passes nullopt. `sound` is the same cell the card was given.
NodeId play_button(Ui& ui, NodeId stage, const std::shared_ptr<bool>& sound) {
  const NodeId button = ui.button("Play with sound");
  ui.set_classes(button, {"button", "secondary-button"});
  widgets::on_action(ui, button, [stage, sound](Ui& u) {
    const auto children = u.children(stage);
    cosmetic_ui::play_with_sound(u, children.empty() ? std::nullopt : std::optional(children.front()), *sound);
  });
  return button;
}

}  // namespace

void show_kill_fx(const app::AppPtr& app, Ui& ui, const data::kill_fx::KillEffect& effect) {
  const NodeId stage = ui.stack_pane({});
  ui.add_class(stage, "cape-stage");
  dori_ui::layout::set_fixed_size(ui, stage, kCardWidth, kCardHeight);
  ui.set_style(stage, "-fx-background-color: transparent; -fx-border-color: transparent;");

  // One shared cell for the colour: the card is built with it and colour_changed below writes to
  // it, so a new choice needs no new card. effect_code turns a stored value that is no valid code
  // into 0.
  const auto colour =
      std::make_shared<std::int32_t>(static_cast<std::int32_t>(effect_code(worn_state::kill_fx_colour(effect.id))));
  const auto sound = std::make_shared<bool>(false);
  // An id with no matching kind leaves the stage empty; the rest of the page is still built.
  if (const auto kind = dori_ui::effects::kill::kind_from_id(effect.id)) {
    ui.insert_child(stage, Ui::kEnd,
                    cosmetic_ui::kill_fx_card(ui, *kind, effect.id, kCardWidth, kCardHeight, colour, sound));
  }

  // The prefixed id is for the price, the rarity and the purchase; the colour and the equip
  // setting go by the bare effect.id.
  const std::string full_id = "killfx_" + effect.id;
  // Looked up once, so the rarity badge and the purchase card work from the same price.
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(effect.price)).price;

  // The panel reports a whole AuraLook, but a kill effect uses only its colour.
  const auto colour_changed = [colour](const data::auras::AuraLook& l) { *colour = l.color; };
  const NodeId controls =
      ui.vbox({play_button(ui, stage, sound), volume_row(ui), kill_fx_color_panel(ui, effect.id, colour_changed)}, 8);
  PageSpec spec;
  spec.features = {"Custom particles and its own sound", "Your colour", "Plays on your kills (Kill Effects module in game)"};
  spec.accent = effect.accent;
  spec.category = "Kill Effects";
  spec.name = effect.name;
  spec.description = effect.description;
  spec.stage = stage;
  spec.hint = "Plays where your kills fall in game";
  spec.editor = controls;
  spec.rarity = widgets::rarity_of(full_id, price);
  // Tells the purchase card how this kind of item is checked for ownership, where the kept files
  // name the worn one, and how it is equipped.
  const EquipSetting setting{&data::kill_fx::is_owned, &locker::view::WornFiles::kill_effect,
                             &data::kill_fx::set_equipped};
  const NodeId frame =
      page_frame(ui, std::move(spec), equip_purchase(effect.id, full_id, price, effect.in_store, "kill effect", setting));

  // The closure keeps its own copy of the effect, since the reference passed in may be gone when
  // the page is built again. The rebuild starts over, with price and colour looked up anew.
  show_page(app, ui, frame, [effect](Ui& u) { show_kill_fx(app::app(), u, effect); });
}

}  // namespace dori_launcher::screens::store::item_pages
