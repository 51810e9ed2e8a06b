#pragma once
// The launcher's main window, opened through the interface toolkit.

#include <cstddef>
#include <filesystem>

#include "dori/ui/ui/window.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher {

// Whether a window can open: an X or Wayland display is named and the
// toolkit is not asked to stay headless (DORI_UI_HEADLESS).
bool has_display();

// The main window: placed from the state kept in `config_dir`
// (launcher-window.json), or centred on the primary display.
dori_ui::ui::WindowSpec main_window_spec(const std::filesystem::path& config_dir);

// Keeps the window's state as it is resized, moved, maximized or restored,
// and sets the exit steps that save it to `config_dir`.
void keep_window_state(dori_ui::ui::Ui& ui, std::size_t window, const std::filesystem::path& config_dir);

// Opens the main window and runs the interface on the calling (main) thread
// until the window closes; the exit code (1 when no window could open).
int run_window(const std::filesystem::path& data_dir);

}  // namespace dori_launcher
