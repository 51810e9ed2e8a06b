#pragma once
// Where the main window opens: the size and position kept in
// config/launcher-window.json while they still fit the displays, otherwise
// centred on the primary display in a size derived from it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/ui/app/display.hpp"

namespace dori_ui::ui {
struct Window;
}

namespace dori_ui::app {

// The main window's state as the application keeps it for the next start.
struct WindowState {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool maximized = false;

  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The display that shows most of the rectangle (the later one on a tie);
// the first display when none does; 1920 x 1080 at the origin without any.
DisplayRect display_for_rect(const std::vector<DisplayRect>& displays, double x, double y, double width,
                             double height);

// The main window's placement from the saved state in `config_dir`
// (displays: primary first). The first restore of a saved state enlarges it
// once and leaves the marker file launcher-window-grown-v2.
Placement restore_window_placement(const std::filesystem::path& config_dir, const std::vector<DisplayRect>& displays);

// The state to keep after a change of the window: the kept one while the
// window is minimized; the kept position and size with the new maximized
// flag while it is maximized; else the record's position, size and flag.
std::optional<WindowState> capture_window_state(const ui::Window& window, const std::optional<WindowState>& kept);

// The state as launcher-window.json holds it: one compact object, a value
// that is not finite written as null.
std::string window_state_json(const WindowState& state);

// Writes the kept state to `config_dir`/launcher-window.json (atomically);
// nothing without a state.
dori::Status save_window_state(const std::filesystem::path& config_dir, const std::optional<WindowState>& state);

}  // namespace dori_ui::app
