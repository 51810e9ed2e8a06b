#pragma once
// The Home player figure's watch on the locker files.

#include <optional>
#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home_player {

// The locker notifier and the "dori-locker-watch" thread (with the player figure).
void install_locker_watch(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Hands the stage's figure holder to the home player, which shows the
// player's figure in it (the name tag, if any, rides along). For now the
// holder stays empty.
void attach(dori_ui::ui::Ui& ui, std::optional<dori_ui::node::NodeId> name_tag, dori_ui::node::NodeId holder,
            dori_ui::node::NodeId stage);

// The Home player stage while it is in a window and shown (every ancestor
// visible); none otherwise.
std::optional<dori_ui::node::NodeId> is_showing(const dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::home_player
