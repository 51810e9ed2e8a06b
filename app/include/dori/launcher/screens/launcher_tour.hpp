#pragma once
// The launcher tour: its start over the shell, and its end (the done marker
// and the fade of its layer).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::launcher_tour {

// A running tour (UI thread only).
struct Tour {
  dori_ui::node::NodeId root;  // the layer over the window
  std::optional<std::size_t> pulse;  // the running pulse animation

  // Starts the tour at the step.
  static void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::size_t step);
};

// config/launcher-tour-pending and config/launcher-tour-done under the data
// root: Home starts the tour while the first exists and the second does not.
std::filesystem::path pending_path();
std::filesystem::path done_path();

// Writes the time as epoch milliseconds to the done marker on a background
// task (a failure is ignored), fades the layer out over 220 ms, then stops
// the pulse and removes the layer.
void finish(const std::shared_ptr<Tour>& tour, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::launcher_tour
