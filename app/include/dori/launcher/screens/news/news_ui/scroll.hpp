#pragma once
// The scroll pane every news page and dialog puts its column in.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::news_ui {

// A "scroll-pane" around the content, fitted to its width, scrolling up and
// down only.
dori_ui::node::NodeId column_scroll(dori_ui::ui::Ui& ui, dori_ui::node::NodeId content);

}  // namespace dori_launcher::screens::news::news_ui
