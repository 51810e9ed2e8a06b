#include "dori/launcher/screens/settings/controls.hpp"

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/widgets/selected.hpp"

namespace dori_launcher::screens::settings {

void setting_toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId check_box, bool dori_core::settings::Settings::*key) {
  const bool on = widgets::is_selected(ui, check_box);
  change_settings([on, key](dori_core::settings::Settings& s) { s.*key = on; });
}

}  // namespace dori_launcher::screens::settings
