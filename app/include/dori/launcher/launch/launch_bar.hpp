#pragma once
// The three launch bar nodes a Play drives.

#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::shell::launch_bar {
struct LaunchBar;
}

namespace dori_launcher::launch {

using dori_ui::node::NodeId;

struct LaunchBar {
  NodeId play_button;  // disabled while the checks run and the start is prepared
  NodeId progress;     // hidden during the checks; driven by the start's progress
  NodeId status;       // "Checking your mods...", "Starting...", then the progress texts
};

// The shell bar's nodes: its Play button, its progress bar and the label
// under the progress box's title.
LaunchBar from_shell(const shell::launch_bar::LaunchBar& bar);

}  // namespace dori_launcher::launch
