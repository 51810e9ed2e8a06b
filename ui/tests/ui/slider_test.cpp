/*
 * Checks the slider's value arithmetic on bare SliderData, without a Ui or a window: limiting and
 * snapping, the key step, and the value under a pointer. The cases start from a 0 to 100 range and
 * vary single fields. A snapped value is an optional, empty when max is not above min, while the
 * plain limit gives a number even then.
 */
#include "dori/ui/ui/slider.hpp"

#include <gtest/gtest.h>

namespace dori_ui::ui {
namespace {

node::SliderData ticks(double major, std::uint32_t minor, bool snap) {
  node::SliderData s;
  s.min = 0;
  s.max = 100;
  s.major_tick_unit = major;
  s.minor_tick_count = minor;
  s.snap_to_ticks = snap;
  return s;
}

TEST(SliderValues, SnapsToTheNearerTickWithTiesGoingUp) {
  // One minor tick halves the major unit: 10 / (1 + 1) = 5. So 7.5, midway between 5 and 10, goes
  // up.
  const node::SliderData s = ticks(10, 1, true);  // a tick every 5
  const struct {
    double in;
    double out;
  } cases[] = {{7.4, 5}, {7.5, 10}, {7.6, 10}, {2.49, 0}, {-3, 0}, {99, 100}, {150, 100}, {97.5, 100}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(*snapped_slider_value(s, c.in), c.out) << c.in;
}

TEST(SliderValues, WithoutSnappingOnlyLimits) {
  EXPECT_DOUBLE_EQ(*snapped_slider_value(ticks(10, 1, false), 7.4), 7.4);
  // A major unit of 0 yields no ticks, so 7.4 passes through although snapping is on.
  EXPECT_DOUBLE_EQ(*snapped_slider_value(ticks(0, 1, true), 7.4), 7.4);
  EXPECT_DOUBLE_EQ(*snapped_slider_value(ticks(10, 1, false), 120), 100);
}

TEST(SliderValues, AnEmptyOrInvertedRangeIgnoresSnappedSettings) {
  node::SliderData s = ticks(10, 1, true);
  s.max = s.min;
  EXPECT_FALSE(snapped_slider_value(s, 3));
  s.max = -5;
  EXPECT_FALSE(snapped_slider_value(s, 3));
  // The plain setter still limits to [smaller, larger].
  EXPECT_DOUBLE_EQ(limited_slider_value(s, 3), 0);
  EXPECT_DOUBLE_EQ(limited_slider_value(s, -9), -5);
}

TEST(SliderValues, KeyStepIsAtLeastOneTickWhenSnapping) {
  node::SliderData s = ticks(10, 1, true);
  s.block_increment = 1;
  // From 5, a step of 1 would reach 6 and snap back to 5.
  EXPECT_DOUBLE_EQ(slider_key_step(s), 5);
  s.snap_to_ticks = false;
  EXPECT_DOUBLE_EQ(slider_key_step(s), 1);
  s.snap_to_ticks = true;
  s.block_increment = 0;
  EXPECT_DOUBLE_EQ(slider_key_step(s), 0);
  s.block_increment = 8;
  EXPECT_DOUBLE_EQ(slider_key_step(s), 8);
}

TEST(SliderValues, PointerPositionsMapOntoTheTrack) {
  node::SliderData s = ticks(25, 3, false);
  const SliderTrack track{8, 184, 0};
  EXPECT_DOUBLE_EQ(slider_value_at(s, track, 8), 0);
  EXPECT_DOUBLE_EQ(slider_value_at(s, track, 8 + 92), 50);
  EXPECT_DOUBLE_EQ(slider_value_at(s, track, 500), 100);
  EXPECT_DOUBLE_EQ(slider_value_at(s, track, -500), 0);
  // A track of zero length gives the minimum.
  EXPECT_DOUBLE_EQ(slider_value_at(s, SliderTrack{8, 0, 0}, 50), 0);
  s.vertical = true;  // the top of the track is the maximum
  EXPECT_DOUBLE_EQ(slider_value_at(s, track, 8), 100);
  EXPECT_DOUBLE_EQ(slider_value_at(s, track, 192), 0);
}

}  // namespace
}  // namespace dori_ui::ui
