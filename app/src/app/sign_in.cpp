#include "dori/launcher/app/sign_in.hpp"

namespace dori_launcher::app {

void attempt_silent_sign_in(const AppPtr&, dori_ui::ui::Ui&) {}

void App::require_signed_in(dori_ui::ui::Ui& ui, UiAction action) {
  // Signed out: the sign-in dialog comes with the account views.
  if (account() && action) (*action)(ui);
}

}  // namespace dori_launcher::app
