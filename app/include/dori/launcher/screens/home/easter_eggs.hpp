#pragma once
// The launcher's easter eggs.

#include <cstdint>

#include "dori/ui/event/key.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::easter_eggs {

// The confetti filter's own state: how far the key sequence has got, and
// the window root that receives the confetti.
struct ConfettiKeys {
  std::uint32_t progress = 0;
  dori_ui::node::NodeId host;
};

// One pressed key: Up, Up, Down, Down, Left, Right, Left, Right, B, A lets
// confetti rain over the host for four seconds (and the Home player do a
// backflip). The key is never consumed.
void confetti(ConfettiKeys& keys, dori_ui::ui::Ui& ui, dori_ui::event::Key key);

// Registers the confetti filter for every key press on the window root.
void install_confetti(dori_ui::ui::Ui& ui, dori_ui::node::NodeId window_root);

}  // namespace dori_launcher::easter_eggs
