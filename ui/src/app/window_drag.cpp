/*
 * Works out the window frame for a manual drag and turns edge codes into SDL's hit test answers.
 * Each frame is computed from the drag's starting values, not from the previous frame, so rounding
 * and clamping do not add up over many pointer moves.
 */
#include "app/window_drag.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "dori/ui/ui/chrome.hpp"

namespace dori_ui::app {

namespace {

bool any_of_edges(std::uint8_t edge, std::initializer_list<std::uint8_t> edges) {
  for (std::uint8_t e : edges) {
    if (e == edge) return true;
  }
  return false;
}

}  // namespace

ui::Bounds dragged_frame(const WindowDrag& drag, double pointer_x, double pointer_y, double min_width,
                         double min_height) {
  const double dx = pointer_x - drag.pointer_x;
  const double dy = pointer_y - drag.pointer_y;
  double x = drag.x;
  double y = drag.y;
  double w = drag.width;
  double h = drag.height;
  if (drag.edge == 0) {
    x += dx;
    y += dy;
  }
  // A size that is not a number becomes the minimum.
  auto at_least = [](double minimum, double v) { return std::isnan(v) ? minimum : std::max(minimum, v); };
  // A corner is listed under both of its sides, so it passes through one horizontal and one
  // vertical branch.
  if (any_of_edges(drag.edge, {ui::kEdgeRight, ui::kEdgeTopRight, ui::kEdgeBottomRight})) {
    w = at_least(min_width, drag.width + dx);
  }
  if (any_of_edges(drag.edge, {ui::kEdgeLeft, ui::kEdgeTopLeft, ui::kEdgeBottomLeft})) {
    w = at_least(min_width, drag.width - dx);
    // Taken from the clamped width, so the right edge stays put: x 100, width 500, dx 200 and
    // minimum 400 give w 400 and x 200, with the right edge still at 600.
    x = drag.x + drag.width - w;
  }
  if (any_of_edges(drag.edge, {ui::kEdgeBottom, ui::kEdgeBottomRight, ui::kEdgeBottomLeft})) {
    h = at_least(min_height, drag.height + dy);
  }
  if (any_of_edges(drag.edge, {ui::kEdgeTop, ui::kEdgeTopRight, ui::kEdgeTopLeft})) {
    h = at_least(min_height, drag.height - dy);
    y = drag.y + drag.height - h;
  }
  // Halves away from zero.
  return {std::round(x), std::round(y), std::round(w), std::round(h)};
}

SDL_HitTestResult hit_test_result(std::optional<std::uint8_t> edge) {
  // No edge becomes 0, which falls to the default like any unknown code.
  switch (edge.value_or(0)) {
    case ui::kEdgeTop: return SDL_HITTEST_RESIZE_TOP;
    case ui::kEdgeBottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case ui::kEdgeRight: return SDL_HITTEST_RESIZE_RIGHT;
    case ui::kEdgeLeft: return SDL_HITTEST_RESIZE_LEFT;
    case ui::kEdgeTopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case ui::kEdgeTopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case ui::kEdgeBottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case ui::kEdgeBottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    default: return SDL_HITTEST_NORMAL;
  }
}

}  // namespace dori_ui::app
