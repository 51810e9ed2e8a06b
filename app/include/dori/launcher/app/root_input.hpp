#pragma once
// The application's handlers on the main window's root: which text input
// the user put the focus in, the arcade keys on Home, the glass refresh after
// a layout and the search shortcut.

#include <cstddef>
#include <functional>
#include <optional>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// The press-time and Tab-time handlers on `root` (filter phase) and the
// focus-owner handler on the window: a text input that takes the focus less
// than 400 ms after a pointer press or a Tab press was focused by the user.
void install_text_focus(dori_ui::ui::Ui& ui, std::size_t window, NodeId root);

// Whether the text input the user focused last is the focus (the UI
// thread's flag).
bool user_focused();

// The window's focused node when it is a text input (TextField,
// PasswordField, TextArea).
std::optional<NodeId> focused_text_input(const dori_ui::ui::Ui& ui, std::size_t window);

// Whether keys type into the window's focused node: a text input that the
// user focused or that holds text.
bool typing_in_field(const dori_ui::ui::Ui& ui, std::size_t window);

// The text-focus tracking, then the arcade key handler on the window root
// for pressed, released and typed keys (filter phase): an open Home arcade
// takes the keys unless they type into a field; otherwise a movement key
// pressed on Home, without Control, Alt or Command and with nothing shown
// over the shell, opens the arcade card and reaches the arcade.
void install_arcade_keys(const AppPtr& app, dori_ui::ui::Ui& ui);

// After a layout of the window root, `refresh` renders the root's glass
// layers again when a node joined, left or changed its classes since the
// last refresh: a card built at any moment frosts in the frame it shows,
// and frames that only move things walk nothing.
void install_glass_refresh(dori_ui::ui::Ui& ui, NodeId root,
                           std::function<void(dori_ui::ui::Ui&, NodeId)> refresh);

// Command+K shows the top bar's search box and focuses its field.
void install_search_shortcut(dori_ui::ui::Ui& ui, std::size_t window);

}  // namespace dori_launcher::app
