// Stand-in until the add panel lands: an empty body that brings its own glass.
#include "dori/launcher/screens/instance/packs/add_panel.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {

dori_ui::node::NodeId add_panel(dori_ui::ui::Ui& ui, const dori_core::instance::Instance&,
                                dori_core::instance::ContentKind, dori_ui::node::NodeId) {
  const dori_ui::node::NodeId body = ui.hbox({}, 0);
  ui.set_property(body, "dori.ownGlass", true);
  return body;
}

}  // namespace dori_launcher::screens::instance::packs
