#pragma once
// Whether the launcher can reach the network, asked once the window shows.

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

// Probes the connectivity endpoints once on a worker; going offline opens
// the offline banner through the connectivity state's listeners.
void probe_connectivity(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
