#pragma once
// Node pieces shared by the server cards, the dialog's preview card and the
// discover section's cards.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/launcher/screens/servers/card.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::servers::parts {

// A Label with the class "label" and the others.
NodeId label(dori_ui::ui::Ui& ui, std::vector<std::string> classes, std::string_view text);

// The logo in a square "server-icon" box of that side, its picture drawn
// without smoothing, rounded by a rectangle with those corner arcs.
struct IconBox {
  NodeId box;
  NodeId picture;
};
IconBox icon_box(dori_ui::ui::Ui& ui, double side, double arc);

// The PLAYERS and PING cells side by side, their values showing `value`.
struct Stats {
  NodeId row;
  NodeId players;
  NodeId ping;
  NodeId bars;
};
Stats stats(dori_ui::ui::Ui& ui, std::string_view value, double players_min, double ping_min);

// Sets the players value's graphic, destroying the one it had.
void players_graphic(dori_ui::ui::Ui& ui, NodeId players, std::optional<NodeId> graphic);

// An empty "server-motd" TextFlow of unbounded width and at most 40 high.
NodeId motd_flow(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::servers::parts
