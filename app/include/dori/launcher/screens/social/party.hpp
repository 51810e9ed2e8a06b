#pragma once
// The party section of the Friends page's Party column.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::party {

// The section's root column (spacing 14). It holds nothing yet: the party's
// members, invitations and chat are not shown on this page so far.
dori_ui::node::NodeId build(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::social::party
