#pragma once
// Scroll positions carried over when a page is rebuilt in place.

#include <utility>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::shell {

// Each scroll pane's offsets in pixels, in tree order.
using ScrollOffsets = std::vector<std::pair<double, double>>;

namespace scroll_keeper {

// The offsets of the page's scroll panes.
ScrollOffsets capture(dori_ui::ui::Ui& ui, dori_ui::node::NodeId page);
// Puts them back on the page's scroll panes after its next layout.
void restore_for(dori_ui::ui::Ui& ui, dori_ui::node::NodeId page, ScrollOffsets offsets);

}  // namespace scroll_keeper
}  // namespace dori_launcher::shell
