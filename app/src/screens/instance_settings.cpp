// Stand-in until the profile settings land: the page's title and its Back.
#include "dori/launcher/screens/instance_settings.hpp"

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance_settings {

void show(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, app::UiAction back) {
  const app::NodeId button = widgets::back_button(ui, profile.name.value_or(std::string()), std::move(back));
  const app::NodeId heading = ui.label(dori_ui::node::kLabel, "Label", {"page-title"}, "Profile settings");
  const app::NodeId card = ui.vbox({button, heading}, 12);
  ui.add_class(card, "stand-in-page");
  app::app()->set_content(ui, card);
}

}  // namespace dori_launcher::screens::instance_settings
