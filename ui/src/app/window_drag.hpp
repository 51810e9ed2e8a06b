#pragma once
// Moving and resizing a borderless window: what the window system's hit
// test answers for a point, and the manual drag the loop runs where the
// system cannot move or resize the window itself.

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {

// A running manual drag, from where it started (screen, logical units).
struct WindowDrag {
  double x = 0;  // the window's outer position
  double y = 0;
  double width = 0;  // its inner size
  double height = 0;
  double pointer_x = 0;  // the pointer on the screen
  double pointer_y = 0;
  std::uint8_t edge = 0;  // 0 moves the window; 11..18 resizes at that edge
};

// Where the drag puts the window (outer position, inner size; whole units)
// with the pointer at (x, y): a move follows the pointer; a resize moves the
// dragged edges, never below the minimum size, keeping the opposite edges.
ui::Bounds dragged_frame(const WindowDrag& drag, double pointer_x, double pointer_y, double min_width,
                         double min_height);

// The system's answer for a point over an edge (resize there) or none.
SDL_HitTestResult hit_test_result(std::optional<std::uint8_t> edge);

}  // namespace dori_ui::app
