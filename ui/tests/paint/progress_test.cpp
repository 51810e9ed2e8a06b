/*
 * Lays out progress nodes in small scenes and checks where the moving bar lands, which colour is
 * used and how much of the pie is covered. Results that depend on time are taken under a fixed
 * clock, then read back as node positions, pixels or a golden image. A progress of -1 gives the
 * indeterminate form, and the flag beside it is false for the bar and true for the round
 * indicator.
 */
#include "dori/ui/paint/progress.hpp"

#include <gtest/gtest.h>

#include "paint/paint_fixture.hpp"

namespace dori_ui::paint {
namespace {

using node::NodeId;
using testing::Scene;

// A ProgressBar with its track and bar, 100 by 10 with 5 units of padding.
struct BarScene : Scene {
  NodeId bar_node;
  NodeId bar;
  BarScene() : Scene(120, 30) {
    bar_node = place("-fx-padding: 5;", 0, 0, 100, 10, std::nullopt, node::Kind(node::ProgressData{-1, false}),
                     "ProgressBar");
    place("", 0, 0, 100, 10, bar_node);
    // Placed at x 0, so the position expected at time 0, 5 - 60 = -55, can only come from
    // painting.
    bar = place("-fx-background-color: #0096c9;", 0, 0, 30, 10, bar_node);
  }
};

TEST(ProgressPaint, IndeterminateBarSweepsWithTheClock) {
  // p rises for 2000 ms and falls for the next 2000. At 1000 ms it is 0.5, which puts the bar at 5
  // - 60 + 75 = 20.
  struct Case {
    std::uint64_t t;
    double p;
  } const cases[] = {{0, 0}, {1000, 0.5}, {2000, 1}, {3000, 0.5}, {4000, 0}};
  for (const Case& c : cases) {
    BarScene s;
    s.ui.set_fixed_clock(c.t);
    // Cleared first, so the delay checked below was set by this paint.
    s.ui.windows()[s.window].repaint_after.reset();
    s.paint();
    // left - 60 + p x (inner width + 60), inner width 90.
    EXPECT_DOUBLE_EQ(s.ui.node(s.bar)->layout_x, 5 - 60 + c.p * 150) << c.t;
    EXPECT_EQ(s.ui.windows()[s.window].repaint_after, std::chrono::milliseconds(16)) << "still frames still ask";
  }
}

TEST(ProgressPaint, ColourComesFromTheStyleOrFallsBack) {
  Scene s(10, 10);
  const NodeId named = s.place("-fx-progress-color: #ff0000;", 0, 0, 10, 10);
  const NodeId broken = s.place("-fx-progress-color: not-a-colour;", 0, 0, 10, 10);
  s.restyle(s.root);
  EXPECT_EQ(progress_color(s.ui, named), (color::Color{1, 0, 0, 1}));
  EXPECT_EQ(progress_color(s.ui, broken), (color::Color{0, 150.0 / 255, 201.0 / 255, 1}));
}

TEST(ProgressPaint, DeterminatePieAndTrack) {
  for (double value : {0.0, 1.5}) {
    Scene s(40, 40);
    s.place("-fx-progress-color: #ff0000;", 0, 0, 40, 40, std::nullopt, node::Kind(node::ProgressData{value, true}),
            "ProgressIndicator");
    const auto image = s.paint();
    // The track is the colour at a quarter; the arc covers it.
    const int expected_alpha = value > 0 ? 255 : 64;
    // The two pixels lie opposite each other across the centre (20, 20), so half a turn, which is
    // what 1.5 would leave if it wrapped, could not fill both.
    EXPECT_NEAR(testing::alpha(testing::pixel(image, 30, 10)), expected_alpha, 1) << value;
    EXPECT_NEAR(testing::alpha(testing::pixel(image, 10, 30)), expected_alpha, 1) << value;
  }
}

class ProgressGolden : public ::testing::TestWithParam<double> {};

TEST_P(ProgressGolden, BarAndSpinnerAtFixedTimes) {
  Scene s(120, 48, GetParam());
  s.ui.set_fixed_clock(1300);
  const NodeId bar = s.place("-fx-background-color: #ddd; -fx-padding: 2;", 4, 4, 60, 10, std::nullopt,
                             node::Kind(node::ProgressData{-1, false}), "ProgressBar");
  s.place("", 0, 0, 60, 10, bar);
  s.place("-fx-background-color: #0096c9;", 0, 2, 24, 6, bar);
  const NodeId spinner = s.place("", 70, 2, 44, 44, std::nullopt, node::Kind(node::ProgressData{-1, true}),
                                 "ProgressIndicator");
  s.place("", 0, 0, 44, 44, spinner);
  s.place("-fx-progress-color: #40a040;", 8, 18, 28, 28, std::nullopt, node::Kind(node::ProgressData{0.3, true}),
          "ProgressIndicator");
  // The scale is cut to a whole number for the name, so 1.5 would share the image of 1.
  EXPECT_TRUE(testing::matches_golden(s.paint(), "progress_x" + std::to_string(static_cast<int>(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Scales, ProgressGolden, ::testing::Values(1.0, 2.0));

}  // namespace
}  // namespace dori_ui::paint
