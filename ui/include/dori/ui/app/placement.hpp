#pragma once
// Where the main window opens: the size and position kept in
// config/launcher-window.json while they still fit the displays, otherwise
// centred on the primary display in a size derived from it. Every window
// then stays on a display's usable area.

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

// Keeps a window on the usable area of the display that shows most of it
// (the first one when none does): first the position, so that the window
// fits there as far as it can in the size it opens with (at least its
// minimum), then the size and the minimum size are cut to what lies between
// the position and the area's far edges. No areas change nothing.
Placement clamp_to_usable_area(Placement p, const std::vector<DisplayRect>& usable_areas);

// The window record as clamp_to_usable_area places it; a centred window is
// first centred on the first (primary) area.
void keep_on_usable_area(ui::Window& window, const std::vector<DisplayRect>& usable_areas, bool centred);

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
