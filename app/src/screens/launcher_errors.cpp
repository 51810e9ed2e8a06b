/*
 * Both functions have empty bodies: installing does nothing, and no report dialog appears.
 */
#include "dori/launcher/screens/launcher_errors.hpp"

namespace dori_launcher::screens::launcher_errors {

void install() {}

void show_report_dialog(dori_ui::ui::Ui&, std::string_view, std::string_view, bool) {}

}  // namespace dori_launcher::screens::launcher_errors
