#pragma once
// The window backdrop's node and the choice of what it shows.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::shell {

// The backdrop's node: a "Backdrop" with the class "backdrop", painted with
// the theme's -dori-background by the launcher style sheet.
NodeId backdrop_node(dori_ui::ui::Ui& ui);

// Shows the scene the launcher settings choose: "sunset" until the user
// picked one, the user's own picture (over "sunset") for "custom", else the
// named scene; with the glass darkness, blur, dim and animation settings.
// Nothing before the shell exists.
void apply_backdrop(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell
