#pragma once
// The staff's board of the bug reports players send.

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::bug_reports {

// Shows the board page. For now it shows nothing.
void show_board(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::news::bug_reports
