#pragma once
// The Locker's equip actions: a choice (a cell picks the item for the
// page), a "None" choice (takes the kind off at once) and an equip (the
// action bar wears or takes off), with their toasts, then the page's
// rebuild. Also the emote wheel's actions, the badge choice, the kill
// effects' free colour and "Play with sound". Every action runs on the UI
// thread inside a handler and starts no thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/launcher/screens/cosmetics/kill_fx_sound.hpp"
#include "dori/launcher/screens/locker/view.hpp"

namespace dori_launcher::screens::locker::view {

// Whether the kill effect of that id (compared whole) has a sound.
bool kill_fx_has_sound(std::string_view effect_id);

// Choices; an empty id is the "None" cell.
Action wings_choice(NodeId page, std::string id);
Action aura_choice(NodeId page, std::string id);
Action kill_fx_choice(NodeId page, std::string id);
Action pet_choice(NodeId page, std::string id);
Action shield_choice(NodeId page, std::string id);
Action wear_choice(NodeId page, std::string slot, std::string id);
// A wear slot chip: the slot shown, with the chip's Hand FX flag.
Action wear_slot_chip(NodeId page, std::string slot, bool hand_fx);

// Equips; `take_off` wears nothing.
Action wings_equip(NodeId page, std::string id, bool take_off);
Action aura_equip(NodeId page, std::string id, bool take_off);
Action kill_fx_equip(NodeId page, std::string id, bool take_off);
Action pet_equip(NodeId page, std::string id);
Action shield_equip(NodeId page, std::string id);
Action wear_equip(NodeId page, std::string slot, std::string id, bool take_off);
Action emote_clear(NodeId page);

// The emote wheel: a slot button (with the emote it holds, empty for none)
// and an owned emote put on the chosen slot.
Action wheel_slot(NodeId page, std::uint32_t slot, std::string emote);
Action emote_to_slot(NodeId page, std::string id, std::string name);

// The badge cards: exactly "og" shows the OG badge, any other id the normal one.
Action badge_choice(NodeId page, std::string id);

// "Play with sound" of the KILL EFFECT section; no rebuild.
Action play_with_sound();

// The free colour swatches of the KILL EFFECT section, shared among them.
struct Swatch {
  NodeId node;
  std::uint32_t colour = 0;  // 0xRRGGBB
};
using Swatches = std::shared_ptr<const std::vector<Swatch>>;
// The swatch's inline style, outlined in white when it is the chosen one.
std::string swatch_style(std::uint32_t colour, bool chosen);
// The colour as the file keeps it: full alpha, read as a signed 32-bit
// number (white is -1).
std::int64_t free_color_value(std::uint32_t colour);
// Writes "freeColor" keeping the file's other keys and restyles the swatches.
Action free_colour(std::uint32_t colour, Swatches swatches);

}  // namespace dori_launcher::screens::locker::view
