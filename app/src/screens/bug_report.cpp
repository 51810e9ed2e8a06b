#include "dori/launcher/screens/bug_report.hpp"

namespace dori_launcher::screens::bug_report {

void show(dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::bug_report
