#pragma once
// The window root's keys for Home's arcade: an open arcade takes them unless
// they type into a field; otherwise a movement key pressed on Home, without
// Control, Alt or Command and with nothing shown over the shell, opens the
// arcade card and reaches the arcade.

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::event {
struct InputEvent;
}

namespace dori_launcher::screens::home::arcade {

// A key pressed, released or typed on the main window's root (filter phase).
void route_key(dori_ui::ui::Ui& ui, dori_ui::event::InputEvent& event);

}  // namespace dori_launcher::screens::home::arcade
