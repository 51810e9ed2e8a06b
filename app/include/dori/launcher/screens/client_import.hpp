#pragma once
// What the other pages use of the import from other launchers.

#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::client_import {

// A size x size picture of the launcher's logo. The logos come with the
// import page; until then the box is empty.
dori_ui::node::NodeId source_icon(dori_ui::ui::Ui& ui, std::string_view launcher, double size);

}  // namespace dori_launcher::screens::client_import
