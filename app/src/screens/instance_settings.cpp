// Stand-in until the profile settings land: the page's title and a Back to
// the profile page.
#include "dori/launcher/screens/instance_settings.hpp"

#include "dori/launcher/screens/instance/page.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance_settings {

void show(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, app::UiAction) {
  const app::NodeId button = widgets::back_button(
      ui, profile.name.value_or(std::string()),
      std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(
          [profile](dori_ui::ui::Ui& u) { instance::show(app::app(), u, profile); }));
  const app::NodeId heading = ui.label(dori_ui::node::kLabel, "Label", {"page-title"}, "Profile settings");
  const app::NodeId card = ui.vbox({button, heading}, 12);
  ui.add_class(card, "stand-in-page");
  app::app()->set_content(ui, card);
}

}  // namespace dori_launcher::screens::instance_settings
