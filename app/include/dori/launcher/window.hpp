#pragma once
// The launcher's main window, opened through the interface toolkit.

#include <filesystem>

namespace dori_launcher {

// Whether a window can open: an X or Wayland display is named and the
// toolkit is not asked to stay headless (DORI_UI_HEADLESS).
bool has_display();

// Opens the main window and runs the interface on the calling (main) thread
// until the window closes; the exit code (1 when no window could open).
int run_window(const std::filesystem::path& data_dir);

}  // namespace dori_launcher
