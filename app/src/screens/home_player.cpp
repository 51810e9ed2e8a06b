#include "dori/launcher/screens/home_player.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home_player {

void install_locker_watch(const app::AppPtr&, dori_ui::ui::Ui&) {}

void attach(dori_ui::ui::Ui&, std::optional<dori_ui::node::NodeId>, dori_ui::node::NodeId, dori_ui::node::NodeId) {}

std::optional<dori_ui::node::NodeId> is_showing(const dori_ui::ui::Ui& ui) {
  std::optional<dori_ui::node::NodeId> stage;
  {
    const app::AppPtr owner = app::app();
    auto state = owner->state().borrow();
    if (state->home_parts) stage = state->home_parts->stage;
  }
  if (!stage || !ui.window_of(*stage)) return std::nullopt;
  for (const dori_ui::node::Node* n = ui.node(*stage); n; n = n->parent ? ui.node(*n->parent) : nullptr) {
    if (!n->visible) return std::nullopt;
  }
  return stage;
}

}  // namespace dori_launcher::screens::home_player
