#pragma once
// Top-level windows of the X display, found by title (Xlib kept out of the
// tests: its macros clash).

#include <optional>
#include <string>

namespace dori_launcher::testing {

// WM_CLASS of the window with that title: its instance name; none while no
// such window is mapped.
std::optional<std::string> window_class(const std::string& title);

// Asks the window with that title to close as a window manager does
// (WM_DELETE_WINDOW); false when there is no such window.
bool ask_window_to_close(const std::string& title);

}  // namespace dori_launcher::testing
