/*
 * Checks the scrolling maths for panes, lists and scroll bars by feeding small hand-built node
 * structs and plain numbers to free functions and comparing the results with figures worked out by
 * hand. Pane positions are fractions of the scrollable distance, list offsets are pixels, and bar
 * values run over the bar's own range. Wheel, key and drag functions return an optional, empty
 * when there is nothing to move, so callers must test it before reading a target. Glide steps feed
 * each result into the next call.
 */
#include "dori/ui/scroll/arithmetic.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace dori_ui::scroll {
namespace {

// A pane showing 400 px of a 1000 px tall content, vertical bar shown.
node::ScrollPaneData tall_pane() {
  // Vertically 1000 - 400 leaves 600 px to scroll, the divisor behind the expected pane values
  // below. Horizontally 300 fits in 400, so that axis cannot move.
  node::ScrollPaneData p;
  p.content_height = 1000;
  p.viewport_height = 400;
  p.content_width = 300;
  p.viewport_width = 400;
  p.v_bar_shown = true;
  return p;
}

TEST(Glide, CoversAShareOfTheDistancePerFrameAndCapsLongFrames) {
  EXPECT_NEAR(glide_fraction(16), 1 - std::exp(-0.5), 1e-12);  // about 39 %
  // Exact equality holds only if the frame time is capped at 50 or lower before the fraction is
  // computed.
  EXPECT_DOUBLE_EQ(glide_fraction(50), glide_fraction(400));
  EXPECT_DOUBLE_EQ(glide_fraction(0), 0);
}

TEST(Glide, EndsOnTheTargetWithinHalfAPixel) {
  const Values scale{0, 600};  // pixels per unit of value
  GlideStep step = glide_step({0, 0}, {0, 0.4}, scale, 16);
  EXPECT_FALSE(step.finished);
  EXPECT_NEAR(step.values.v, 0.4 * glide_fraction(16), 1e-12);
  int frames = 1;
  // Each frame leaves exp(-0.5), about 61 %, of the distance. From 240 px, 13 frames leave about
  // 0.36 px, so the 14th finishes. The limit of 100 keeps a glide that never finishes from hanging
  // the test.
  while (!step.finished && frames < 100) {
    step = glide_step(step.values, {0, 0.4}, scale, 16);
    ++frames;
  }
  EXPECT_TRUE(step.finished);
  // A fraction below 1 never reaches the target by itself, so the finishing step has to return the
  // target exactly.
  EXPECT_DOUBLE_EQ(step.values.v, 0.4);
  EXPECT_LT(frames, 20);
  // 0.49 px away is close enough; 0.5 px is not.
  EXPECT_TRUE(glide_step({0, 0}, {0, 0.49 / 600}, scale, 16).finished);
  // Distance is judged before the step moves: afterwards only about 0.3 px would remain, yet this
  // step is not finished.
  EXPECT_FALSE(glide_step({0, 0}, {0, 0.5 / 600}, scale, 16).finished);
}

TEST(PaneWheel, OneLineMovesEightyPixelsAndTrackpadsMoveTheirDelta) {
  const node::ScrollPaneData p = tall_pane();
  const double per_pixel = 1.0 / 600;  // value range over the scrollable pixels
  auto line = pane_wheel_target(p, {0, 0}, 0, -kWheelLine, false);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->v, 80 * per_pixel, 1e-12);
  // Quick lines add up from the glide's target.
  Values base{0, 0};
  // The pane's own value stays unchanged here, so the sum can come only from the base passed in: 3
  // x 80 = 240 px, or 0.4.
  for (int i = 0; i < 3; ++i) base = *pane_wheel_target(p, base, 0, -kWheelLine, false);
  EXPECT_NEAR(base.v, 240 * per_pixel, 1e-12);
  auto pad = pane_wheel_target(p, {0, 0}, 0, -30, true);
  EXPECT_NEAR(pad->v, 30 * per_pixel, 1e-12);
  // A positive delta scrolls back towards the start, limited there.
  EXPECT_DOUBLE_EQ(pane_wheel_target(p, {0, 0.05}, 0, 200, false)->v, 0);
}

TEST(PaneWheel, PassesTheWheelOnWhenNothingCanMove) {
  node::ScrollPaneData p = tall_pane();
  EXPECT_FALSE(pane_wheel_target(p, {0, 1.0}, 0, -kWheelLine, false)) << "already at v max";
  EXPECT_FALSE(pane_wheel_target(p, {0, 0}, 0, kWheelLine, false)) << "already at v min";
  // The horizontal axis fits and has no bar.
  EXPECT_FALSE(pane_wheel_target(p, {0, 1.0}, -kWheelLine, 0, false));
  p.content_height = 300;
  p.v_bar_shown = false;
  EXPECT_FALSE(pane_wheel_target(p, {0, 0}, 0, -kWheelLine, false)) << "content fits";
}

TEST(PaneKeys, PixelsBecomeValues) {
  node::ScrollPaneData p = tall_pane();
  p.v_value = 0.5;
  // This gives about 1.17, past the maximum of 1, so the function does not limit its result.
  EXPECT_DOUBLE_EQ(*pane_value_after_pixels(p, p.viewport_height), 0.5 + 400.0 / 600);
  EXPECT_DOUBLE_EQ(*pane_value_after_pixels(p, -10), 0.5 - 10.0 / 600);
  // Content as tall as the viewport leaves 0 px to divide by, hence the empty result.
  p.content_height = 400;
  EXPECT_FALSE(pane_value_after_pixels(p, 10));
}

TEST(ListWheel, RowHeightsAndMaxOffset) {
  node::ListViewData list;
  list.item_count = 3;
  EXPECT_DOUBLE_EQ(list_content_height(list), 72);
  EXPECT_DOUBLE_EQ(list_max_offset(list, 100, 0, 0), 0);
  EXPECT_FALSE(list_wheel_target(0, 0, -kWheelLine, false)) << "3 rows fit in 100 px";
  list.item_count = 100;
  list.cell_size = 30;
  // Rows past the end of this vector also use cell_size, so 100 rows need only three entries.
  list.row_heights = {50, 0, -4};  // own heights where above 0
  EXPECT_DOUBLE_EQ(list_row_height(list, 0), 50);
  EXPECT_DOUBLE_EQ(list_row_height(list, 1), 30);
  EXPECT_DOUBLE_EQ(list_row_height(list, 2), 30);
  EXPECT_DOUBLE_EQ(list_content_height(list), 50 + 99 * 30);
  // The two 5 px insets reduce the 300 px view to 290, giving 3020 - 290 = 2730.
  EXPECT_DOUBLE_EQ(list_max_offset(list, 300, 5, 5), 50 + 99 * 30 - 290);
  EXPECT_DOUBLE_EQ(*list_wheel_target(0, 1000, -kWheelLine, false), 80);
  EXPECT_DOUBLE_EQ(*list_wheel_target(0, 1000, -15, true), 15);
  EXPECT_DOUBLE_EQ(*list_wheel_target(990, 1000, -kWheelLine, false), 1000);
  EXPECT_FALSE(list_wheel_target(1000, 1000, -kWheelLine, false));
}

node::ScrollBarData bar_at(double value) {
  node::ScrollBarData bar;
  bar.value = value;
  bar.track_length = 168;
  bar.thumb_length = 25.2;
  return bar;
}

TEST(ScrollBarInput, PressesStepAndStopAtTheEnds) {
  EXPECT_DOUBLE_EQ(bar_press_value(bar_at(50), BarPart::Decrement, false), 49);
  EXPECT_DOUBLE_EQ(bar_press_value(bar_at(0.5), BarPart::Decrement, false), 0);
  EXPECT_DOUBLE_EQ(bar_press_value(bar_at(99.5), BarPart::Increment, false), 100);
  EXPECT_DOUBLE_EQ(bar_press_value(bar_at(50), BarPart::Track, true), 40);
  EXPECT_DOUBLE_EQ(bar_press_value(bar_at(5), BarPart::Track, true), 0);
  EXPECT_DOUBLE_EQ(bar_press_value(bar_at(50), BarPart::Track, false), 60);
}

TEST(ScrollBarInput, DraggingTheFreeTrackLengthSweepsTheRange) {
  node::ScrollBarData bar = bar_at(0);
  EXPECT_FALSE(bar_drag_value(bar, 30)) << "no drag";
  // The drag starts with the pointer at 10. The thumb can travel 168 - 25.2 = 142.8 px, so moving
  // 35.7 px gives a quarter of the range, 25.
  bar.drag = node::ScrollDrag{10, 0};
  EXPECT_DOUBLE_EQ(*bar_drag_value(bar, 10 + (168 - 25.2)), 100);
  EXPECT_DOUBLE_EQ(*bar_drag_value(bar, 10 + (168 - 25.2) / 4), 25);
  EXPECT_DOUBLE_EQ(*bar_drag_value(bar, -500), 0);
  bar.thumb_length = bar.track_length;
  EXPECT_FALSE(bar_drag_value(bar, 50)) << "the thumb fills the track";
}

TEST(ScrollBarThumb, VisibleShareWithAMinimumOfOneAndAHalfBreadths) {
  node::ScrollBarData bar;  // 0 to 100, visible 15
  EXPECT_NEAR(thumb_length(bar, 168, 16), 25.2, 1e-12);
  EXPECT_DOUBLE_EQ(thumb_length(bar, 100, 16), 24);  // 15 < 1.5 x 16
  bar.visible_amount = 500;
  EXPECT_DOUBLE_EQ(thumb_length(bar, 168, 16), 168);
  // An empty range must not be divided by: the thumb fills the track and its offset is 0.
  bar.max = bar.min;
  EXPECT_DOUBLE_EQ(thumb_length(bar, 168, 16), 168);
  EXPECT_DOUBLE_EQ(thumb_offset(bar), 0);
  node::ScrollBarData half = bar_at(50);
  EXPECT_NEAR(thumb_offset(half), (168 - 25.2) / 2, 1e-12);
  // A value beyond the maximum of 100 is limited for placement, so the thumb stays inside the
  // track.
  half.value = 400;
  EXPECT_NEAR(thumb_offset(half), 168 - 25.2, 1e-12);
}

}  // namespace
}  // namespace dori_ui::scroll
