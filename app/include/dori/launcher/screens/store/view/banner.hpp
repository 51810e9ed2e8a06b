#pragma once
// The Store's Discord banner: an invitation to the community server, where
// linking the Minecraft account gives a cloak, with a button that hands out
// a one-time link code. It hides itself once the service says the player is
// linked. UI thread.

#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

// Builds the banner (already hidden when a status reply said linked) and
// asks the service for the link status.
dori_ui::node::NodeId discord_banner(dori_ui::ui::Ui& ui);

// Whether a status reply said linked; kept for the whole run.
bool& discord_linked();

// An invitation the Join button opens: longer than 8 bytes and a plain or
// secure web address.
bool joinable(std::string_view link);

}  // namespace dori_launcher::screens::store::view
