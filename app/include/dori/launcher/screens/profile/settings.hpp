#pragma once
// The profile settings dialog: an in-window modal card with a sidebar of
// three sections (General, Game, Memory & Java) over a dark backdrop.

#include <optional>
#include <string_view>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::instance_settings {

// Opens the dialog for the profile as stored (the given copy when it is no
// longer on disk) over the window's content, once a worker has read the
// profile's records. `on_changed` goes only to the
// version change card.
void show(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, app::UiAction on_changed);
// The same from a profile card of the Profiles page: a version change
// opens that page again.
void show_from_library(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);

// The stored profile with that id, read again, or nothing.
std::optional<dori_core::instance::Instance> reload_profile(std::string_view id);

}  // namespace dori_launcher::screens::instance_settings
