/*
 * Supplies a build_browser overload that ignores its arguments and does nothing.
 */
#include "dori/launcher/screens/account/sign_in.hpp"

namespace dori_launcher::screens::account::sign_in {

void build_browser(dori_ui::ui::Ui&, std::string_view) {}

}  // namespace dori_launcher::screens::account::sign_in
