#pragma once
// Home's arcade card: the arcade running on Home and the keys it takes. The
// card comes with Home's arcade; until then no arcade runs.

#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/event/key.hpp"

namespace dori_launcher::screens::home::arcade {

enum class Phase { Pressed, Released, Typed };

// Whether Home's arcade exists and is open.
bool is_open();
// The arcade card's node, once it is built.
std::optional<app::NodeId> tile();
// Gives the arcade the key, through its key map, in that phase; true when
// the arcade used it. The card then catches up with the arcade's state.
bool on_key(dori_ui::ui::Ui& ui, dori_ui::event::Key key, Phase phase, bool command);
// W, A, S, D and the four arrow keys.
bool is_movement_key(dori_ui::event::Key key);
// Builds the arcade card on first use.
void ensure_node(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// Writes the running arcade's arcade.json (UI thread, on the way out);
// nothing without one.
void save();

}  // namespace dori_launcher::screens::home::arcade
