#pragma once
// The search field of the top bar.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::shell::home_search {

dori_ui::node::NodeId create(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell::home_search
