// Stand-in until the installed list lands: an empty list and a refresh that
// does nothing.
#include "dori/launcher/screens/instance/packs/installed_view.hpp"

#include <memory>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {

std::pair<dori_ui::node::NodeId, ListRefresh> installed_view(dori_ui::ui::Ui& ui, const PackTabPtr&) {
  return {ui.vbox({}, 0), std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([](dori_ui::ui::Ui&) {})};
}

bool grid_view_chosen(const std::filesystem::path&) { return false; }

void add_rows_in_batches(dori_ui::ui::Ui&, const PackTabPtr&, dori_ui::node::NodeId, const ListRefresh&,
                         const std::string&, const PendingUpdatesPtr&, dori_ui::node::NodeId,
                         const selection::SelectionPtr&) {}

}  // namespace dori_launcher::screens::instance::packs
