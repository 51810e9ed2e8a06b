#pragma once
// Home's arcade card: the canvas the arcade draws on, inside Home or over
// the whole window, the keys, pointer and frames it gets, and the room Home
// makes for it. No arcade runs until the arcade factory gives one
// (screens/home/arcade/arcade.hpp).

#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/home/arcade/arcade.hpp"
#include "dori/ui/event/key.hpp"

namespace dori_launcher::screens::home::arcade {

enum class Phase { Pressed, Released, Typed };

// Whether the card holds an arcade that is open.
bool is_active();
// A new reference to the card's arcade; null without one.
SharedArcade current();
// The card's root node, once it is built.
std::optional<app::NodeId> tile();
// Gives the arcade the key, through `arcade_key`, in that phase with the
// drop-all modifier; true when the arcade used it. Then `pump`.
bool on_key(dori_ui::ui::Ui& ui, dori_ui::event::Key key, Phase phase, bool modifier);
// Builds the card on first use, docks it and starts the arcade; nothing
// while the factory gives no arcade.
void ensure_node(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// Takes the arcade's events, and switches the frame callback and the
// card's pointer input to what the arcade wants.
void pump(dori_ui::ui::Ui& ui);
// Home makes room for the arcade (true) or gets its place back (false).
void animate_home(dori_ui::ui::Ui& ui, bool show);
// Puts the card root into Home in place of the stage.
void dock_in_home(app::App& app, dori_ui::ui::Ui& ui, app::NodeId root);
// Whether the node is what a hit test at its centre finds.
bool shows_on_top(const dori_ui::ui::Ui& ui, std::size_t window, app::NodeId node);
// Closes the arcade (leaving Home, the window minimised), then `pump`.
void close(dori_ui::ui::Ui& ui);
// Before a game starts: saves and disposes of the arcade, removes the card
// and gives Home back its look.
void stop_for_launch(dori_ui::ui::Ui& ui);
// Writes the running arcade's arcade.json (UI thread, on the way out);
// nothing without one.
void save();

}  // namespace dori_launcher::screens::home::arcade
