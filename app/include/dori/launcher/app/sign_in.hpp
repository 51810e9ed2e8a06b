#pragma once
// Signing in again without a word at start-up.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// Renews the active account on a background task (with the account views).
void attempt_silent_sign_in(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
