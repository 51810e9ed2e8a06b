#pragma once
// Which item the Locker's stage shows for the kinds with a showcase of their
// own: the item last picked in the section, else the equipped one, else the
// first owned one. The picks live in the page's state record; the empty
// text is the player's "None", no value means no pick yet. UI thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"

namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::locker::view {

// The id to show for a pick, the equipped id and the owned ids in order;
// the pick is updated where the rules say so.
std::string resolve_pick(std::optional<std::string>& pick, const std::optional<std::string>& equipped,
                         const std::vector<std::string>& owned);

// The ids of the owned wings and auras, in list order.
std::vector<std::string> owned_wing_ids(const dori_core::Env& env);
std::vector<std::string> owned_aura_ids(const dori_core::Env& env);

// The catalogue's emotes the player owns and the emote of an id, the kill
// effect of an id and the name a cell shows for it: from the lists the
// Store's builds share, read once while the cached catalogue and the owned
// items stay what they were, so a kind switch or a grid of cells walks no
// catalogue.
std::vector<dori_core::data::emotes::EmoteOffer> owned_emotes();
std::optional<dori_core::data::emotes::EmoteOffer> find_emote(std::string_view id);
std::vector<dori_core::data::kill_fx::KillEffect> kill_effects();
std::optional<dori_core::data::kill_fx::KillEffect> find_kill_effect(std::string_view id);
// As `kill_fx::display_name` of an id.
std::string kill_effect_name(std::string_view id);

std::string wings_pick();
std::string aura_pick();
std::string emote_pick();
std::string pet_pick();
std::string shield_pick();
std::string kill_fx_pick();

}  // namespace dori_launcher::screens::locker::view
