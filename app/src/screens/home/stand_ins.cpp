// What Home calls of cards and pages not built yet: each entry goes when
// its own module comes.

#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/home/panels.hpp"
#include "dori/launcher/screens/home/party_chat.hpp"
#include "dori/launcher/screens/launcher_tour.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home {

using dori_ui::ui::Ui;

void show_running_window(Ui&, const std::shared_ptr<dori_system::game::RunningGame>&) {}

}  // namespace dori_launcher::screens::home

namespace dori_launcher::screens::home::news {

std::vector<dori_core::Json> latest_post(const dori_core::Json&) { return {}; }
dori_ui::node::NodeId cover(dori_ui::ui::Ui& ui, const dori_core::Json&) { return ui.region(); }

}  // namespace dori_launcher::screens::home::news

namespace dori_launcher::screens::home::panels {

NodeId card(dori_ui::ui::Ui& ui, std::string_view title, std::optional<NodeId> note) {
  const NodeId header = ui.hbox({ui.label(dori_ui::node::kLabel, "Label", {"home-card-title"}, title)}, 0);
  if (note) ui.insert_child(header, dori_ui::ui::Ui::kEnd, *note);
  const NodeId box = ui.vbox({header}, 0);
  ui.add_class(box, "home-card");
  return box;
}
NodeId friends(dori_ui::ui::Ui& ui, JoinAction, OpenAction) { return card(ui, "Friends"); }
void UptimeTicker::run(dori_ui::ui::Ui&) const {}
void running(const RunningPanel&, dori_ui::ui::Ui&) {}
std::size_t start_uptime_ticker(dori_ui::ui::Ui&, NodeId, Tickers) { return 0; }

}  // namespace dori_launcher::screens::home::panels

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
