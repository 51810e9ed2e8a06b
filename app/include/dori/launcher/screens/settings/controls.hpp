#pragma once
// What the Settings page's controls do: each stores its setting at once.
// UI thread.

#include "dori/ui/node/node_id.hpp"

namespace dori_core::settings {
struct Settings;
}
namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::settings {

// The action of a settings check box: stores whether it is selected (a box
// that is gone counts as off) under its one key of the launcher settings. A
// failed save is logged and the box keeps its new look.
void setting_toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId check_box, bool dori_core::settings::Settings::*key);

}  // namespace dori_launcher::screens::settings
