// The bug-report board: not built yet, so showing it does nothing.

#include "dori/launcher/screens/news/bug_reports.hpp"

namespace dori_launcher::screens::news::bug_reports {

void show_board(dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::news::bug_reports
