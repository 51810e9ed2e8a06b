#pragma once
// What a profile card does: its menu of profile actions, Play, Manage, a
// click on the card, and the "things to fix" status its doctor task fills
// in. The Profiles page's card builder registers these on each card.

#include <cstdint>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/menu_item.hpp"

namespace dori_ui::event {
struct InputEvent;
}

namespace dori_launcher::screens::instance_settings {

using dori_ui::node::NodeId;

// The eight entries: "Rename & change icon", "Profile settings", a
// separator, "Duplicate profile", "Share as code", "Export as .zip", a
// separator, "Delete profile" (class "menu-item-danger"). Each action runs
// with its own copy of the profile.
std::vector<dori_ui::ui::MenuItem> profile_menu(const dori_core::instance::Instance& profile);

// The card's nodes the handlers go on.
struct CardNodes {
  NodeId card;
  NodeId play;
  NodeId manage;
  NodeId status;  // "profile-card-status"
  NodeId dot;     // "profile-card-dot"
};
// Registers the menu on a context-menu request, Play, Manage and the
// single primary click on the card.
void register_card_handlers(dori_ui::ui::Ui& ui, const CardNodes& card, const dori_core::instance::Instance& profile);

// Play from a card or the profile page's header: the profile becomes the
// Play target (a saved-server target of it stays), the server chosen on
// Home is cleared, Home opens and Play starts.
void play_from_card(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);

// "1 thing to fix", else "{} things to fix".
std::string fix_text(std::uint64_t count);
// The card's doctor count: nothing for 0 or a card gone; else the text and
// the "-fix" classes of the label and the dot.
void show_fix_status(dori_ui::ui::Ui& ui, const CardNodes& card, std::uint64_t count);

}  // namespace dori_launcher::screens::instance_settings
