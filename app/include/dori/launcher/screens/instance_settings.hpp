#pragma once
// The profile settings page.

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::instance_settings {

// Shows the settings of the profile; `back` is the profile page's own Back
// action, and the settings page's Back shows the profile page again.
void show(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, app::UiAction back);

}  // namespace dori_launcher::screens::instance_settings
