#pragma once
// Home's server chips under the Play button.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home {

// The chips of the saved servers for the Play target.
NodeId server_chips(const app::AppPtr& app, dori_ui::ui::Ui& ui, const app::PlayTarget& target);

}  // namespace dori_launcher::screens::home
