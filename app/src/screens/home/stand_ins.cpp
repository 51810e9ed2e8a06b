// What Home calls of cards and pages not built yet: each entry goes when
// its own module comes.

#include "dori/launcher/screens/home/party_chat.hpp"
#include "dori/launcher/screens/launcher_tour.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::party_chat {

std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId> create(dori_ui::ui::Ui& ui, dori_ui::node::NodeId column) {
  const dori_ui::node::NodeId spacer = ui.region();
  const dori_ui::node::NodeId panel = ui.vbox({}, 0);
  ui.add_class(panel, "party-chat");
  ui.insert_child(column, dori_ui::ui::Ui::kEnd, spacer);
  ui.insert_child(column, dori_ui::ui::Ui::kEnd, panel);
  return {spacer, panel};
}

}  // namespace dori_launcher::screens::home::party_chat

namespace dori_launcher::screens::launcher_tour {

void Tour::show(const app::AppPtr&, dori_ui::ui::Ui&, std::size_t) {}

}  // namespace dori_launcher::screens::launcher_tour
