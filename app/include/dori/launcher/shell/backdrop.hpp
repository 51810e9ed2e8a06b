#pragma once
// The window backdrop as the shell sets it up, and the choice of what it
// shows.

#include <memory>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/glass/backdrop.hpp"

namespace dori_launcher::shell {

// The backdrop of the main window: clipped to its own size and laid out
// again whenever that changes. It becomes the Ui's glass root.
std::shared_ptr<dori_ui::glass::backdrop::Backdrop> create_backdrop(dori_ui::ui::Ui& ui);

// Shows the scene the launcher settings choose: "sunset" until the user
// picked one, the user's own picture (over "sunset") for "custom", else the
// named scene; with the glass darkness, blur, dim and animation settings.
// The scripted smoke test gets the scene painted at once, still. Nothing
// before the shell exists.
void apply_backdrop(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell
