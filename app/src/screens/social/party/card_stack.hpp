#pragma once
// The voice card above the chat card, for a column too narrow to set them
// side by side (type name "CardStack").

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::party {

using dori_ui::node::NodeId;

// The voice card takes the column's free height: at least 300 pixels (all
// of it when shorter), as much as the chat card's preferred height leaves,
// at most all of it; the chat card takes the rest, never less than its
// minimum. The voice card then ends above the first of its parts it would
// cut, so at rest each shows whole or not at all; the chat card takes the
// difference.
NodeId card_stack(dori_ui::ui::Ui& ui, NodeId voice, NodeId chat);

// The least height of the voice card in the stack while it has more.
inline constexpr double kStackedVoiceHeight = 300;
inline constexpr double kStackSpacing = 12;

}  // namespace dori_launcher::screens::social::party
