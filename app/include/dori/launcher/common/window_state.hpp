#pragma once
// The main window's last normal place and size and its maximized state, as
// the exit steps save them in config/launcher-window.json.

#include <cstddef>
#include <optional>

#include "dori/ui/app/placement.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher {

// Keeps the window's state on the UI thread from now on, as it is resized,
// moved, maximized or restored (not while it is minimized).
void track_window_geometry(dori_ui::ui::Ui& ui, std::size_t window);

// The state kept so far; none before the window changed.
std::optional<dori_ui::app::WindowState> window_geometry();

}  // namespace dori_launcher
