#pragma once
// Home's party chat panel.

#include <utility>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::home::party_chat {

// Appends the spacer and the chat panel to the column; returns both.
std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId> create(dori_ui::ui::Ui& ui, dori_ui::node::NodeId column);

}  // namespace dori_launcher::screens::home::party_chat
