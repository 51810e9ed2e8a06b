#pragma once
// The Home page.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home {

// Registers Home as the page action, marks its item and shows the page: for
// now its empty glass card ("home-glass").
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Closes Home's arcade when one runs (it comes with the arcade card).
void leave_arcade(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::home
