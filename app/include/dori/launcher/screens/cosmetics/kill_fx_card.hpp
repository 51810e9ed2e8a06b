#pragma once
// The playing kill-effect card of the Store's kill-effect page and the
// Locker's stage: the effect of its kind over and over in the colour of a
// shared cell, its sound once when asked; and "Play with sound", which
// starts the card again from its beginning with its sound. UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::cosmetic_ui {

// The colour choice the card draws in, read at every frame: a change shows
// at once.
using KillFxColour = std::shared_ptr<std::int32_t>;

// The card of the effect's kind at that size, mouse-transparent, with the
// card as its node's data. When `*sound` is set, the next start of the
// effect plays the sound of `effect_id` once and clears it.
dori_ui::node::NodeId kill_fx_card(dori_ui::ui::Ui& ui, dori_ui::effects::kill::Kind kind, std::string effect_id,
                                   double width, double height, KillFxColour colour, std::shared_ptr<bool> sound);
// The card of a node made by `kill_fx_card`; none for any other node.
std::shared_ptr<dori_ui::aura_fx::KillFxCard> kill_fx_card_of(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);
// "Play with sound": stops the sound playing, asks for the sound at the
// next start and, when `card` is a card, starts it again from its beginning.
void play_with_sound(dori_ui::ui::Ui& ui, std::optional<dori_ui::node::NodeId> card, bool& sound);

}  // namespace dori_launcher::screens::cosmetic_ui
