#include "dori/launcher/app/sign_in.hpp"

namespace dori_launcher::app {

void attempt_silent_sign_in(const AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
