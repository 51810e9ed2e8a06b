#include "dori/launcher/screens/onboarding.hpp"

namespace dori_launcher::screens::onboarding {

void offer(const app::AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::onboarding
