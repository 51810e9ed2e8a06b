#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

void App::set_account(dori_ui::ui::Ui&, dori_net::auth::session::MinecraftSession) {}

void App::refresh_for_account(dori_ui::ui::Ui&, bool) {}

void App::sign_out(dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
