#pragma once

#include <functional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// Fades the node out over 160 ms from its current opacity, then detaches it
// and destroys it with its subtree. A stale node is left alone.
void fade_out_and_remove(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);
// The same over `ms`; `on_end`, if any, runs when the fade ends, before the
// node goes (also when it went meanwhile).
void fade_out_and_remove(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, double ms,
                         std::function<void(dori_ui::ui::Ui&)> on_end);

}  // namespace dori_launcher::widgets
