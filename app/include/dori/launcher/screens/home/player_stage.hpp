#pragma once
// Home's player stage: the ground shadow, the column with the player's name
// tag and the figure holder.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home {

// Builds the stage; returns the stage and its column (name tag, holder).
std::pair<NodeId, NodeId> player_stage(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The Home page's remembered stage name (none: no name shown).
void remember_name(std::optional<std::string> name);
// Whether no name is remembered or another one is.
bool name_changed(std::string_view name);

}  // namespace dori_launcher::screens::home
