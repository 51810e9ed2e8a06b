#pragma once
// The bug report dialog.

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::bug_report {

void show(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::bug_report
