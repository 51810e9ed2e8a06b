#pragma once
// The detailed action log of dev runs: one log line for every click, every
// notable key press and every focus change into a text field.

#include <string>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// With the action-log flag on, logs the window's clicks, notable key presses
// and text-field focus changes; does nothing otherwise.
void log_window_actions(dori_ui::ui::Ui& ui, std::size_t window);

// The short description of a node that every action line names it by; a
// stale node gives an empty text.
std::string describe_node(const dori_ui::ui::Ui& ui, NodeId node);

}  // namespace dori_launcher::app
