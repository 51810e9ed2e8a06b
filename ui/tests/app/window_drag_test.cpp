/*
 * Checks the arithmetic of dragging a window by hand, and the translation of its edges into SDL's
 * hit-test answers. A drag keeps the frame and pointer from its start, so a new frame comes from
 * the total pointer movement and not from the previous step.
 */
#include "app/window_drag.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "dori/ui/ui/chrome.hpp"

namespace dori_ui::app {
namespace {

TEST(WindowDrag, MovesFollowThePointerAndResizesKeepTheOppositeEdges) {
  // A 800 x 600 window at (100, 50) grabbed with the pointer at (500, 300).
  auto drag = [](std::uint8_t edge) { return WindowDrag{100, 50, 800, 600, 500, 300, edge}; };
  struct Case {
    std::uint8_t edge;
    double px, py;
    ui::Bounds expected;
  };
  // Edge 0 moves the whole window. At the left edge the right one stays at 100 + 800 = 900, so
  // stopping at width 400 gives x = 500. Fractions are rounded per value: pointer x 490.5 moves by
  // -9.5, so x 90.5 becomes 91 and width 809.5 becomes 810.
  const Case cases[] = {
      {0, 520, 290, {120, 40, 800, 600}},
      {ui::kEdgeRight, 550, 300, {100, 50, 850, 600}},
      {ui::kEdgeBottom, 500, 250, {100, 50, 800, 550}},
      {ui::kEdgeLeft, 450, 300, {50, 50, 850, 600}},
      // Far to the right: stops at the minimum width, the east edge stays.
      {ui::kEdgeLeft, 5000, 300, {500, 50, 400, 600}},
      {ui::kEdgeTop, 500, 1000, {100, 350, 800, 300}},
      {ui::kEdgeTopLeft, 490.5, 290.4, {91, 40, 810, 610}},
      {ui::kEdgeBottomRight, 300, 0, {100, 50, 600, 300}},
      {ui::kEdgeTopRight, 600, 310, {100, 60, 900, 590}},
      {ui::kEdgeBottomLeft, 510, 320, {110, 50, 790, 620}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dragged_frame(drag(c.edge), c.px, c.py, 400, 300), c.expected) << int(c.edge) << " " << c.px;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A pointer position that is not a number gives the minimum width, not a NaN frame.
  EXPECT_EQ(dragged_frame(drag(ui::kEdgeRight), nan, 300, 400, 300).width, 400);
}

TEST(WindowDrag, EdgesAnswerTheSystemHitTestWithTheirResizeDirection) {
  struct Case {
    std::optional<std::uint8_t> edge;
    SDL_HitTestResult expected;
  };
  const Case cases[] = {
      {std::nullopt, SDL_HITTEST_NORMAL},
      {ui::kEdgeTop, SDL_HITTEST_RESIZE_TOP},
      {ui::kEdgeBottom, SDL_HITTEST_RESIZE_BOTTOM},
      {ui::kEdgeRight, SDL_HITTEST_RESIZE_RIGHT},
      {ui::kEdgeLeft, SDL_HITTEST_RESIZE_LEFT},
      {ui::kEdgeTopRight, SDL_HITTEST_RESIZE_TOPRIGHT},
      {ui::kEdgeTopLeft, SDL_HITTEST_RESIZE_TOPLEFT},
      {ui::kEdgeBottomRight, SDL_HITTEST_RESIZE_BOTTOMRIGHT},
      {ui::kEdgeBottomLeft, SDL_HITTEST_RESIZE_BOTTOMLEFT},
  };
  for (const Case& c : cases) EXPECT_EQ(hit_test_result(c.edge), c.expected) << int(c.edge.value_or(0));
  // The table's own check: (3, 3) of an 800 x 600 window is the top-left corner.
  EXPECT_EQ(hit_test_result(ui::window_edge(3, 3, 800, 600, false)), SDL_HITTEST_RESIZE_TOPLEFT);
  // With the last argument true the same corner point is no edge, so the system offers no resize
  // there.
  EXPECT_EQ(hit_test_result(ui::window_edge(3, 3, 800, 600, true)), SDL_HITTEST_NORMAL);
}

}  // namespace
}  // namespace dori_ui::app
