#pragma once
// The browser sign-in dialog.

#include <string_view>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::account::sign_in {

// Opens the dialog with the explanation under its title.
void build_browser(dori_ui::ui::Ui& ui, std::string_view explanation);

}  // namespace dori_launcher::screens::account::sign_in
