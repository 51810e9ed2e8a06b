// Stand-in until the version menu lands: the chip opens nothing.
#include "dori/launcher/screens/instance/packs/version_menu.hpp"

namespace dori_launcher::screens::instance::packs {

// Returns a callable action with an empty body, never a null pointer, so invoking it leaves the
// file and the list as they are. None of the arguments is kept.
SwitchAction switch_version(const std::filesystem::path&, const std::optional<std::string>&, const PackTabPtr&,
                            const ListRefresh&, bool) {
  return std::make_shared<const std::function<void(dori_ui::ui::Ui&, dori_core::modrinth::ProjectVersion)>>(
      [](dori_ui::ui::Ui&, dori_core::modrinth::ProjectVersion) {});
}

// Leaves the tree unchanged and does not call the action.
void open_version_dropdown(dori_ui::ui::Ui&, dori_ui::node::NodeId, const PackTabPtr&,
                           const dori_core::instance::InstalledAsset&, const SwitchAction&) {}

}  // namespace dori_launcher::screens::instance::packs
