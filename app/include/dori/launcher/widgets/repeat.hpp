#pragma once
// A timer that repeats while a node sits in an open window.

#include <functional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// Runs `tick` every `period_ms`, endlessly, from now on; each attachment
// change of `node` plays the timer again when the node then sits in a
// window and stops it otherwise. The timer's slot is freed with the node.
void repeat_while_shown(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, double period_ms,
                        std::function<void(dori_ui::ui::Ui&)> tick);

}  // namespace dori_launcher::widgets
