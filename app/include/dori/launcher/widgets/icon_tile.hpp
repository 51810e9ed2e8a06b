#pragma once
// A toolkit icon on a faint rounded 32 x 32 tile (class "icon-tile"), as
// search results and popover rows show pages and store items.

#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

dori_ui::node::NodeId icon_tile(dori_ui::ui::Ui& ui, std::string_view icon);

}  // namespace dori_launcher::widgets
