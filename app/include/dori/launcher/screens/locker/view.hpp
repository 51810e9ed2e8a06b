#pragma once
// The locker's listeners on the cosmetics data.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::locker::view {

// Registers the listeners once per process (with the locker).
void install_data_listeners(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::locker::view
