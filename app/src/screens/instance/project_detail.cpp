// Stand-in until the catalogue project page lands: only its way back.
#include "dori/launcher/screens/instance/project_detail.hpp"

#include <utility>

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::project_detail {

void show(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host, const dori_core::instance::Instance&,
          dori_core::instance::ContentKind, const std::filesystem::path&, const std::string&,
          packs::UiAction on_return) {
  const dori_ui::node::NodeId back = widgets::back_button(ui, "", std::move(on_return));
  ui.set_children(host, {ui.vbox({back}, 0)});
}

}  // namespace dori_launcher::screens::instance::project_detail
