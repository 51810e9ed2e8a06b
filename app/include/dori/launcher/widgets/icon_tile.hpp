#pragma once
// A toolkit icon on a faint rounded 32 x 32 tile (class "icon-tile"), as
// search results and popover rows show pages and store items.

#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

dori_ui::node::NodeId icon_tile(dori_ui::ui::Ui& ui, std::string_view icon);

// A box x box tile tinted with the colour ("#RRGGBB" at alpha 0x22, corner
// radius `radius`) holding the icon drawn in that colour: the badges of
// alerts, notices and the sign-in row.
dori_ui::node::NodeId tinted_badge(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view colour, double box,
                                   double radius, double icon_size, double stroke);

}  // namespace dori_launcher::widgets
