#pragma once
// Where the main window opens: the size and position kept in
// config/launcher-window.json while they still fit the displays, otherwise
// centred on the primary display in a size derived from it.

#include <filesystem>
#include <vector>

namespace dori_ui::app {

// A display's area in logical units, screen coordinates.
struct DisplayRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

// The main window's state as the application keeps it for the next start.
struct WindowState {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool maximized = false;
};

struct Placement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;

  friend bool operator==(const Placement&, const Placement&) = default;
};

// The display that shows most of the rectangle (the later one on a tie);
// the first display when none does; 1920 x 1080 at the origin without any.
DisplayRect display_for_rect(const std::vector<DisplayRect>& displays, double x, double y, double width,
                             double height);

// The main window's placement from the saved state in `config_dir`
// (displays: primary first). The first restore of a saved state enlarges it
// once and leaves the marker file launcher-window-grown-v2.
Placement restore_window_placement(const std::filesystem::path& config_dir, const std::vector<DisplayRect>& displays);

}  // namespace dori_ui::app
