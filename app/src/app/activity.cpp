#include "dori/launcher/app/activity.hpp"

namespace dori_launcher::app {

void install_window_activity(const AppPtr&, dori_ui::ui::Ui&) {}

void install_home_key_bindings(const AppPtr&, dori_ui::ui::Ui&) {}

void install_bug_report_shortcut(const AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
