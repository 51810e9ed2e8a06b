#pragma once
// The launcher's easter eggs.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::easter_eggs {

// The key sequence that plays the confetti, on the window root.
void install_confetti(dori_ui::ui::Ui& ui, dori_ui::node::NodeId window_root);

}  // namespace dori_launcher::easter_eggs
