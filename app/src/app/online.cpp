// The offline banner's re-check.

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/connectivity.hpp"

namespace dori_launcher::app {

void App::retry_online(dori_ui::ui::Ui& ui) {
  widgets::background(
      ui, [] { return dori_system::connectivity::check_now(); },
      [](dori_ui::ui::Ui& u, bool) {
        // An expiring session is refreshed by the sign-in guard once it comes.
        if (!dori_system::connectivity::is_offline()) app()->reload_page(u);
      });
}

}  // namespace dori_launcher::app
