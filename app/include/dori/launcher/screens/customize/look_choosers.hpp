#pragma once
// The menu look choosers: two picture cards side by side, "Glass" and
// "Classic" for the client mod's own menus, "Dori menus" and "Minecraft
// menus" for the game's standard screens. A click selects its card at once
// and queues the choice for the look writer; a write that fails brings back
// the card last stored. Also the dialogs that wrap them: "Your menu look"
// and the start-up prompt.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::customize {

using dori_ui::node::NodeId;

// Told the chosen value as a card's click queues it (classic for the menu
// theme, Dori's look for the screens look).
using ChangeCallback = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, bool)>>;

// The embedded card pictures.
inline constexpr std::string_view kGlassPicture = "menu-looks/glass.png";
inline constexpr std::string_view kClassicPicture = "menu-looks/classic.png";
inline constexpr std::string_view kDoriMenusPicture = "menu-looks/dori-menus.jpg";
inline constexpr std::string_view kMinecraftMenusPicture = "menu-looks/minecraft-menus.jpg";

// The inline style of a card, selected (the accent border) or not.
std::string card_style(bool selected);
// A menu theme card; picture 0 "Glass", 1 "Classic".
NodeId look_card(dori_ui::ui::Ui& ui, int picture, std::string_view title, std::string_view description, bool selected);
// A screens look card; picture 1 "Dori menus", 0 "Minecraft menus".
NodeId screens_look_card(dori_ui::ui::Ui& ui, int picture, std::string_view title, std::string_view description,
                         bool selected);
// An HBox of the "Glass" and "Classic" cards.
NodeId menu_theme_chooser(dori_ui::ui::Ui& ui, ChangeCallback on_change);
// An HBox of the "Dori menus" and "Minecraft menus" cards.
NodeId menu_look_chooser(dori_ui::ui::Ui& ui, ChangeCallback on_change);
// "Your menu look" over the main window while the menu theme is not
// chosen; closing it without a pick stores the current look as chosen.
void menu_theme_dialog(dori_ui::ui::Ui& ui);
// The start-up prompt: "Your Minecraft menus" with the screens look chooser
// while that look is not chosen (closing it without a pick marks the
// current one chosen), then "Your menu look" 400 ms later; only the latter
// when the screens look is chosen already.
void offer_menu_look(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::customize
