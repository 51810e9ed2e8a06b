#pragma once
// Home's player stage: the ground shadow that breathes, the column with the
// player's name tag and the figure holder, and late at night a moon note.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home {

using dori_ui::node::NodeId;

// Builds the stage; returns the stage and its column (name tag, holder).
// The name shown (the signed-in player's, on the tour "dori.tourName" or
// "DoriPlayer", else none) becomes the Home page's remembered name. The
// shadow's breathing is freed once the stage is gone.
std::pair<NodeId, NodeId> player_stage(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The player's name tag with the badge they wear. A build shows the badge
// read last at once (an empty place before the first read lands, never a
// badge the player may not wear), then the one its own read of the equip
// file, made beside the UI thread, finds.
NodeId player_name_tag(dori_ui::ui::Ui& ui, const std::string& name);

// Local time from 03:00:00 up to 03:59:59 (the time zone of the process).
bool late_night(dori::clock::WallTime now);
// Whether the stage shows its moon note: "dori.gateLateNight" exactly
// "true" shows it and "false" never does (pictures the same at any hour);
// otherwise `late_night` now.
bool shows_late_night_note();

// The Home page's remembered stage name (none: no name shown).
void remember_name(std::optional<std::string> name);
// Whether no name is remembered or another one is.
bool name_changed(std::string_view name);

}  // namespace dori_launcher::screens::home
