#pragma once
// The connected displays as windows are placed on them: logical areas with
// the primary display first, and what a window's placement answers.

#include <functional>
#include <vector>

namespace dori_ui::ui {
struct Window;
}

namespace dori_ui::app {

// A display's area in logical units, screen coordinates.
struct DisplayRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

// A display as the Ui keeps it: its logical area and its scale factor.
struct DisplayInfo : DisplayRect {
  double scale = 1.0;

  friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// A display as the window system reports it: the area in its own pixels,
// the pixels per logical unit, whether it is the primary one, and the part
// of the area that windows may use (without panels and docks; empty when
// unknown).
struct ShellDisplay : DisplayInfo {
  bool primary = false;
  DisplayRect usable;
};

// Where and how large a window opens, and its minimum content size.
struct Placement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;

  friend bool operator==(const Placement&, const Placement&) = default;
};

// Each display's area divided by its own scale factor (a factor that is
// not above 0 counts as 1); the primary display first, the others in the
// order given.
std::vector<DisplayInfo> display_list(const std::vector<ShellDisplay>& shell);

// The areas of the list, in its order.
std::vector<DisplayRect> display_rects(const std::vector<DisplayInfo>& displays);

// The usable areas in logical units, in the order of display_list: each
// display's own, or its whole area when that is unknown.
std::vector<DisplayRect> usable_areas(const std::vector<ShellDisplay>& shell);

// Where the loop reads the displays from: the window system unless
// replaced (a test gives its own list; an empty function restores the
// window system). Returns the one replaced.
using DisplaySource = std::function<std::vector<ShellDisplay>()>;
DisplaySource set_display_source(DisplaySource source);
const DisplaySource& display_source();

// Asks the window's placement, when it has one, and writes its answer into
// the record: position, requested and current size, minimum size.
void apply_placement(ui::Window& window, const std::vector<DisplayRect>& displays);

}  // namespace dori_ui::app
