/*
 * Tells whether the stage kept in the app state is on show; the other functions do nothing, and
 * the look key is an empty string for every skin.
 */
#include "dori/launcher/screens/home_player.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home_player {

// Until the figure is built the holder stays empty.
std::string look_key(const figure::Skin&, const std::filesystem::path&) { return {}; }
void attach(dori_ui::ui::Ui&, std::optional<dori_ui::node::NodeId>, dori_ui::node::NodeId, dori_ui::node::NodeId) {}
void show_skin(dori_ui::ui::Ui&, const StageContext&, std::optional<figure::Skin>) {}
void refresh(dori_ui::ui::Ui&) {}
void account_changed(dori_ui::ui::Ui&) {}
void skin_fetched(const std::string&, dori_ui::ui::Ui&, std::optional<figure::Skin>) {}
void detach_figure(dori_ui::ui::Ui&) {}
void install_art_replaced(const app::AppPtr&, dori_ui::ui::Ui&) {}

std::optional<dori_ui::node::NodeId> is_showing(const dori_ui::ui::Ui& ui) {
  std::optional<dori_ui::node::NodeId> stage;
  {
    // The state borrow ends with this block, before the node tree is queried.
    const app::AppPtr owner = app::app();
    auto state = owner->state().borrow();
    if (state->home_parts) stage = state->home_parts->stage;
  }
  if (!stage || !ui.window_of(*stage)) return std::nullopt;
  // Climbs from the stage through its parents, so one hidden ancestor gives nullopt even when the
  // stage itself is marked visible.
  for (const dori_ui::node::Node* n = ui.node(*stage); n; n = n->parent ? ui.node(*n->parent) : nullptr) {
    if (!n->visible) return std::nullopt;
  }
  return stage;
}

}  // namespace dori_launcher::screens::home_player
