// The holiday scene in motion, on a fake clock: the tick's time steps, the
// sleigh's timetable, snow and smoke wrapping and leaving, the tree lights'
// colour steps, the chart view running the scene only while it shows, and
// golden frames at 0 s and 12 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "anim/anim_fixture.hpp"
#include "christmas_scene/draw.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/christmas_scene.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ridgeline_view/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_random.hpp"
#include "scene3d/exact_golden.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::christmas_scene {
namespace {

// A scene ticked by hand on a fake clock, shown in its own ImageView.
struct Ticked {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  Step step;

  // ui has to be declared before step, because this initialiser already calls ui.image_view. The
  // shared time starts empty, so the first tick has no earlier clock reading to subtract.
  Ticked(double width, double height)
      : step{std::make_shared<Scene>(paint(width, height)), ui.image_view(std::nullopt),
             std::make_shared<std::optional<dori::clock::SteadyTime>>()} {}
  Scene& scene() { return *step.scene; }
  void tick_after(double ms) {
    clock.advance(std::chrono::microseconds(static_cast<long long>(ms * 1000)));
    tick(step, ui);
  }
  std::optional<image::Image> shown() { return ui.node(step.view)->kind.get<node::ImageViewData>()->image; }
};

TEST(ChristmasSceneMotion, ATickStepsAThirtiethFirstThenTheClockAtMostATenthAndNeverBack) {
  Ticked t(400, 300);
  struct Gap {
    double after_ms, dt;
  };
  double time = 0;
  // The 500 ms before the first tick do not count: without an earlier reading it steps 1/30 s.
  // Later gaps are capped, so 1000 ms give 0.1, and a clock set back by 5 ms gives 0. The 10 ms
  // after that give 0.01 and not 0.005, so a tick has to store its reading even when the clock
  // went back.
  for (const Gap s : {Gap{500, 1.0 / 30}, Gap{1000, 0.1}, Gap{20, 0.02}, Gap{5000, 0.1}, Gap{-5, 0}, Gap{10, 0.01}}) {
    t.tick_after(s.after_ms);
    time += s.dt;
    EXPECT_NEAR(t.scene().time, time, 1e-9) << "after " << s.after_ms << " ms";
  }
  ASSERT_TRUE(t.shown());
  EXPECT_EQ(t.shown()->to_argb(), t.scene().frame) << "each tick shows its frame";
}

// Cells of the sleigh driver's red cap in the frame at that time.
std::size_t red_caps_at(Scene& scene, double time) {
  // Sets the time directly instead of ticking, so any moment can be drawn in any order.
  scene.time = time;
  render_frame(scene);
  // Only the exact colour counts, so a cap cell with something blended over it would be missed.
  return static_cast<std::size_t>(std::ranges::count(scene.frame, 0xFFFF3A3Au));
}

// A scene of that size at that time, its sleigh 9 s behind the clock.
Scene moment(int width, int height, double time) {
  Scene at;
  at.width = width;
  at.height = height;
  at.time = time;
  at.sleigh_offset = 9.0;
  return at;
}

TEST(ChristmasSceneMotion, TheSleighCrossesFromNineToTwentyFiveSecondsAndEveryFortyTwo) {
  Scene scene = paint(400, 300);
  // The times sit just outside each crossing: 50.99 is 42 + 8.99, 67.01 is 42 + 25.01, and 92.9
  // comes before the third start at 9 + 84 = 93. The cap count goes through the painted scene's
  // own offset, not the 9 that moment sets by hand.
  for (const double time : {0.0, 8.99, 25.01, 50.99, 67.01, 92.9}) {
    EXPECT_FALSE(sleigh_at(moment(0, 0, time))) << time;
    EXPECT_EQ(red_caps_at(scene, time), 0u) << time;
  }
  for (const double time : {9.0, 12.0, 25.0, 51.0, 67.0, 93.0}) {
    EXPECT_TRUE(sleigh_at(moment(scene.width, scene.height, time))) << time;
  }
  // From beyond the right edge to beyond the left one.
  const auto at = [&](double time) {
    return *sleigh_at(moment(scene.width, scene.height, time));
  };
  // A view 400 wide has ceil(400 / 3) = 134 columns, so the sleigh starts at 164 and has reached
  // -40 when its 16 s are over.
  EXPECT_EQ(at(9).x, 30 + scene.width);
  EXPECT_EQ(at(25).x, -40);
  EXPECT_EQ(red_caps_at(scene, 12), 1u) << "the driver is on the grid at 12 s";
}

TEST(ChristmasSceneMotion, FlakesLeavingTheBottomComeBackTwoCellsAboveAndOnTheLeft) {
  Ticked t(400, 300);
  const double w = t.scene().width;
  const double h = t.scene().height;
  // The first flake sits 0.01 inside the corner, so one tick takes it over the bottom and the
  // slightest drift to the right takes it over the side. The second is far from every edge and
  // shows plain falling.
  t.scene().flakes = {Flake{.x = w - 0.01, .y = h - 0.01, .speed = 6, .size = 0, .phase = 0},
                      Flake{.x = 10, .y = 10, .speed = 6, .size = 2, .phase = 0}};
  t.tick_after(0);
  const Flake& wrapped = t.scene().flakes[0];
  // With 100 rows, 99.99 + 0.2 = 100.19 is past the bottom, and taking off 100 + 2 leaves -1.81:
  // the overshoot is kept, not reset to a fixed row.
  EXPECT_NEAR(wrapped.y, h - 0.01 + 6.0 / 30 - h - 2, 1e-9);
  EXPECT_GE(wrapped.x, 0);
  EXPECT_LT(wrapped.x, 0.1);
  EXPECT_NEAR(t.scene().flakes[1].y, 10.2, 1e-9) << "a flake inside stays";
  t.tick_after(100);  // drawn above the grid, so skipped
}

TEST(ChristmasSceneMotion, ChimneysPuffFromTheThreadsGeneratorAndPuffsLeaveAfterSixSeconds) {
  Ticked t(400, 300);
  // Seeding twice replays the generator: the first run reads the three draws to expect, the second
  // lets the tick make the same ones. Both come after Ticked is built, so the tick's draws start
  // at the seed. An extra draw in the tick before these, or another chimney order, would break the
  // match.
  seed_ui_random(2412);
  std::array<double, 3> seeds{};
  for (double& s : seeds) s = 10 * ui_random();
  seed_ui_random(2412);
  t.tick_after(0);
  const Scene& scene = t.scene();
  ASSERT_EQ(scene.puffs.size(), 3u) << "one a chimney";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(scene.puffs[i].seed, seeds[i]);
    // The tick that makes a puff also moves and ages it: at 3.2 cells a second it is 3.2 / 30 up
    // after the first step.
    EXPECT_NEAR(scene.puffs[i].y, scene.chimneys[i].y - 3.2 / 30, 1e-9);
    EXPECT_NEAR(scene.puffs[i].age, 1.0 / 30, 1e-12);
  }
  // Compared exactly, because puffing sets the timer to 0.45 without taking off the tick's own
  // step.
  EXPECT_EQ(scene.smoke_timer, 0.45);
  const auto first_puffs = [&scene, &seeds] {
    // Only the first chimney's first puff carries this seed, so the count is 1 while it lives and
    // 0 afterwards.
    return std::ranges::count_if(scene.puffs, [&seeds](const Puff& p) { return p.seed == seeds[0]; });
  };
  // The timer runs 0.35, 0.25, 0.15, 0.05 and passes zero on the fifth tick, so 59 ticks add 11
  // puffs to the first one at each chimney.
  for (int i = 0; i < 59; ++i) t.tick_after(100);
  EXPECT_EQ(first_puffs(), 1) << "at 5.93 s the first puffs are still up";
  EXPECT_EQ(scene.puffs.size(), 12u * 3) << "0.45 s apart, so every fifth tick of 0.1 s";
  // This tick brings the first puffs to 6.03 s, past the limit of 6.
  t.tick_after(100);
  EXPECT_EQ(first_puffs(), 0);
  EXPECT_TRUE(std::ranges::all_of(scene.puffs, [](const Puff& p) { return p.age <= 6; }));
}

// An empty night: black sky, nothing standing, hills below the grid.
Scene bare_night() {
  Scene scene;
  scene.width = scene.height = 40;
  // paint is not run here, so the buffers are sized by hand as paint would size them: one entry a
  // cell, and one hill height a column.
  scene.base.assign(40 * 40, 0xFF000000);
  scene.overlay.assign(40 * 40, 0);
  scene.far_hills.assign(40, 40);
  scene.near_hills.assign(40, 40);
  return scene;
}

TEST(ChristmasSceneMotion, TreeLightsStepToTheNextColourEveryTwoAndAHalfSeconds) {
  constexpr std::array<std::uint32_t, 5> kLights{0xFFFF4A4A, 0xFF46F08A, 0xFFFFD24A, 0xFF55B8FF, 0xFFFF7AD9};
  Scene scene = bare_night();
  scene.garland = {TreeLight{.x = 20, .y = 35, .colour = 3, .phase = 1234}};
  struct Case {
    double time;
    std::size_t colour;
  };
  // The index is (3 + floor(time / 2.5)) mod 5: at 7.6 s that is 3 + 3 = 6, so colour 1, and after
  // 12.5 s the light is back at 3.
  for (const Case c : {Case{0, 3}, Case{2.49, 3}, Case{2.5, 4}, Case{4.99, 4}, Case{5, 0}, Case{7.6, 1},
                       Case{12.5, 3}}) {
    scene.time = c.time;
    render_frame(scene);
    const std::uint32_t cell = scene.frame[35 * 40 + 20];
    const std::uint32_t lit = kLights[c.colour];
    // Full colour and the same colour at 0.35 both pass, so the test fixes the colour step and
    // leaves open whether the light is bright or dim at that moment.
    EXPECT_TRUE(cell == lit || cell == scale(lit, 0.35)) << c.time << ": " << std::hex << cell;
  }
}

// The chart view with the holiday scene in a 400 x 300 window.
struct HolidayView : testing::Animated {
  std::shared_ptr<ridgeline_view::ViewState> state;
  std::size_t window = 0;

  HolidayView() {
    // The gate lives outside the fixture, so it is reset here and in the destructor to keep one
    // test's state from reaching the next.
    render_gate::gate() = render_gate::Gate{};
    const node::NodeId view =
        ridgeline_view::View::create(ui, color::Color::parse("#D7262D"), color::Color::parse("#0C0A0A"));
    state = ridgeline_view::View::state_of(ui, view);
    ridgeline_view::View::set_scene_builder(
        state, ui, std::make_shared<const std::function<BuiltScene(ui::Ui&, double, double)>>(build));
    window = testing::add_window(ui, view);
    // The size has to be set before the layout: the first frame is compared with paint(400, 300),
    // and another size could give another grid.
    ui.windows()[window].width = 400;
    ui.windows()[window].height = 300;
    ui.layout();
    ui.run_posted_tasks();
  }
  ~HolidayView() { render_gate::gate() = render_gate::Gate{}; }

  std::vector<std::uint32_t> shown() {
    for (const node::NodeId root : ui.node(state->stage)->children) {
      const node::Node* pane = ui.node(root);
      // build makes a pane with a single ImageView in it, so other children of the stage are
      // passed over by their shape. If none fits, the result is empty and differs from any painted
      // frame.
      if (pane->children.size() != 1) continue;
      if (const auto* view = ui.node(pane->children[0])->kind.get<node::ImageViewData>(); view && view->image) {
        return view->image->to_argb();
      }
    }
    return {};
  }
  void minimize(bool on) {
    // The flag changes before the event fires, so a handler that reads it sees the new state.
    ui.windows()[window].minimized = on;
    ui.fire_with(window, event::kWindowMinimizedChanged);
  }
};

TEST(ChristmasSceneMotion, TheChartViewRunsTheSceneOnlyWhileItsWindowShows) {
  HolidayView v;
  ASSERT_EQ(v.state->scene_animations.size(), 1u);
  const std::size_t animation = v.state->scene_animations[0];
  EXPECT_EQ(v.ui.animation(animation)->state, anim::State::Running);
  const std::vector<std::uint32_t> first = v.shown();
  EXPECT_EQ(first, paint(400, 300).frame);
  testing::run_for(v, 200, 100.0 / 3);
  const std::vector<std::uint32_t> moved = v.shown();
  EXPECT_NE(moved, first) << "ticked";

  v.minimize(true);
  EXPECT_EQ(v.ui.animation(animation)->state, anim::State::Paused);
  testing::run_for(v, 3000, 100);
  EXPECT_EQ(v.shown(), moved) << "no tick while minimised";
  v.minimize(false);
  testing::run_for(v, 200, 100.0 / 3);
  EXPECT_NE(v.shown(), moved);
}

TEST(ChristmasSceneMotion, GoldenFramesAtTheStartAndWithTheSleighUp) {
  Ticked t(640, 400);
  EXPECT_TRUE(testing::matches_exactly(to_image(t.scene()), "christmas_scene_t0"));
  // Smoke takes its seeds from this generator, so it is seeded to make the second picture
  // repeatable. The ticks add up to 1/30 + 120 x 0.1 = 12.03 s, inside the first crossing from 9
  // to 25 s.
  seed_ui_random(2412);
  t.tick_after(0);
  for (int i = 0; i < 120; ++i) t.tick_after(100);
  ASSERT_TRUE(sleigh_at(t.scene()));
  ASSERT_FALSE(t.scene().puffs.empty());
  EXPECT_TRUE(testing::matches_exactly(to_image(t.scene()), "christmas_scene_t12"));
}

}  // namespace
}  // namespace dori_ui::christmas_scene
