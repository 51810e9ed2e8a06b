// Stand-in until the install dialog lands: installs the first version
// without asking.
#include "dori/launcher/screens/instance/install/dialog.hpp"

namespace dori_launcher::screens::instance::install {

void open_dialog(dori_ui::ui::Ui& ui, dori_ui::node::NodeId, const dori_core::instance::Instance&, const std::string&,
                 std::vector<dori_core::modrinth::ProjectVersion> versions, const std::optional<std::string>&,
                 const std::optional<std::string>&, OnInstall on_install) {
  if (versions.empty() || !on_install) return;
  on_install(ui, Picked{std::move(versions.front()), {}});
}

}  // namespace dori_launcher::screens::instance::install
