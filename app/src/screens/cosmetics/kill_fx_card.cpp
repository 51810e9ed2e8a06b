/*
 * Makes the kill effect's card and ties the sound functions to it: the spec carries the colour,
 * the shared sound switch and a call that plays the effect's clip by its id. The card object
 * travels as data on its stage node, so callers pass a plain node id around and get the card back
 * from it.
 */
#include "dori/launcher/screens/cosmetics/kill_fx_card.hpp"

#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/kill_fx_sound.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::cosmetic_ui {

dori_ui::node::NodeId kill_fx_card(dori_ui::ui::Ui& ui, dori_ui::effects::kill::Kind kind, std::string effect_id,
                                   double width, double height, KillFxColour colour, std::shared_ptr<bool> sound) {
  dori_ui::aura_fx::KillFxCardSpec spec;
  spec.kind = kind;
  spec.width = width;
  spec.height = height;
  spec.color = [colour = std::move(colour)] { return *colour; };
  spec.sound = std::move(sound);
  spec.play_sound = [id = std::move(effect_id)] { play_kill_fx_sound(id); };
  spec.atlas = app::app()->env();
  const std::shared_ptr<dori_ui::aura_fx::KillFxCard> card = dori_ui::aura_fx::kill_fx_card(ui, std::move(spec));
  ui.node(card->stage)->mouse_transparent = true;
  ui.set_data(card->stage, card);
  return card->stage;
}

// Null for a node no longer live, and the data is not asked for then.
std::shared_ptr<dori_ui::aura_fx::KillFxCard> kill_fx_card_of(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node) {
  return ui.live(node) ? ui.data_of<dori_ui::aura_fx::KillFxCard>(node) : nullptr;
}

// Outdates the clip still playing before the card's flag is raised; without a card the sound is
// switched on all the same.
void play_with_sound(dori_ui::ui::Ui& ui, std::optional<dori_ui::node::NodeId> card, bool& sound) {
  stop_kill_fx_sound();
  sound = true;
  if (!card) return;
  dori_ui::aura_fx::raise_card_flag(ui, *card);
}

}  // namespace dori_launcher::screens::cosmetic_ui
