/*
 * Plays emotes in a figure viewer and checks their cycles, the particles their events give birth
 * to, the drag and zoom, the arms and the restart of the clock. EmoteStage holds the viewer and
 * its slot for the emote; pulse moves time on by the given step, so an expectation depends on the
 * sum of the pulses before it. Emotes come from emote_of as frame count, frames a second, looping
 * and event times. The last test compares a drawn picture, which needs the random seed set first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/ui_random.hpp"
#include "scene3d/exact_golden.hpp"
#include "skin3d/emote_fixture.hpp"

namespace dori_ui::skin3d::emote {
namespace {

using namespace std::chrono_literals;
using testing::emote_of;
using testing::EmoteStage;

TEST(EmoteViewer, APlayLastsItsFramesAndANonLoopingOneRestsAfterIt) {
  struct Case {
    std::uint32_t frames;
    double fps;
    bool loop;
    double play, cycle;
  };
  // A play spans the gaps between frames: 31 frames at 30 a second have 30 gaps, so 1 s. A single
  // frame still counts as one gap, 1 / 20 = 0.05 s, which keeps the cycle above zero. Without
  // looping, 0.6 s of rest follow: 1 + 0.6 = 1.6 and 0.05 + 0.6 = 0.65.
  for (const Case& c : {Case{31, 30, true, 1, 1}, Case{31, 30, false, 1, 1.6}, Case{1, 20, true, 0.05, 0.05},
                        Case{2, 20, false, 0.05, 0.65}}) {
    SCOPED_TRACE(c.frames);
    const auto e = emote_of(c.frames, c.fps, c.loop, {});
    EXPECT_DOUBLE_EQ(emote_figure::play_length(*e), c.play);
    EXPECT_DOUBLE_EQ(cycle_seconds(*e), c.cycle);
  }
}

TEST(EmoteViewer, EventsFireOnTheirTimeOncePerCycleAndThePassedCyclesTogether) {
  // At 0 of a looping emote: on the first frame, then at each second.
  {
    // The emote's clock starts at the first pulse, not at zero. After it come 500 + 484 = 984 ms,
    // still inside the first cycle, and the last 16 ms reach exactly 1 s, where the event at 0 is
    // due again.
    EmoteStage v(emote_of(31, 30, true, {0.0}));
    v.pulse(16ms);
    EXPECT_EQ(v.born_now(), 1u) << "the first frame";
    v.pulse(500ms);
    EXPECT_EQ(v.born_now(), 0u);
    v.pulse(484ms);
    EXPECT_EQ(v.born_now(), 0u);
    v.pulse(16ms);
    EXPECT_EQ(v.born_now(), 1u) << "the next cycle";
  }
  // Inside the rest after a play that does not loop.
  {
    // The cycle is 1.6 s long, so an event at 1.3 s lies beyond the 1 s of play but is still
    // reached: the pulses stand at 1.2 s and then 1.4 s.
    EmoteStage v(emote_of(31, 30, false, {1.3}));
    v.pulse(16ms);
    v.pulse(1200ms);
    EXPECT_EQ(v.born_now(), 0u);
    v.pulse(200ms);
    EXPECT_EQ(v.born_now(), 1u) << "at 1.4 s, in the rest";
  }
  // Frames skipped: every passed cycle's events at once, of the last 64.
  {
    EmoteStage v(emote_of(31, 30, true, {0.5, 0.7}));
    v.pulse(16ms);
    v.pulse(5000ms);
    EXPECT_EQ(v.born_now(), 10u) << "two events in each of five cycles";
    v.pulse(100s);
    EXPECT_EQ(v.born_now(), kMaxParticles) << "the newest 60 of them";
  }
  // With one event a cycle, 101 of them (0.5 to 100.5) lie before 100.7 s, and the list is cut to
  // 64.
  const auto e = emote_of(31, 30, true, {0.5});
  EXPECT_EQ(emote_figure::due_events(*e, 1, 0, 100.7).size(), 64u);
  // The span includes its upper end, so an event at exactly 0.5 is due at 0.5. Starting below 0
  // leaves room for an event at 0 on the first frame.
  EXPECT_EQ(emote_figure::due_events(*e, 1, -1, 0.5).size(), 1u);
}

TEST(EmoteViewer, ADragTurnsHalfADegreeAPixelAndTheWheelZoomsWithinItsLimits) {
  EmoteStage v(nullptr);
  EXPECT_EQ(*v.handle().yaw, kStartYaw);
  EXPECT_EQ(v.camera_z(), kCameraStart);
  const std::size_t window = 0;
  // The pointer has to be over the viewer before the press, since the drag is measured from there:
  // 90 - 50 = 40 px.
  event::handle_pointer_moved(v.t.ui, window, std::pair(50.0, 150.0));
  event::handle_pointer_button(v.t.ui, window, event::MouseButton::Primary, true, {});
  event::handle_pointer_moved(v.t.ui, window, std::pair(90.0, 150.0));
  event::handle_pointer_button(v.t.ui, window, event::MouseButton::Primary, false, {});
  EXPECT_EQ(*v.handle().yaw, 40) << "40 px add 20 degrees";
  EXPECT_EQ(v.turn(), 40);
  // Forty turns of the wheel are more than the range needs; ending exactly on the limit shows that
  // the distance is clamped. A positive delta brings the camera nearer.
  for (int i = 0; i < 40; ++i) event::handle_scroll(v.t.ui, window, {}, false, 0, 40);
  EXPECT_EQ(v.camera_z(), kCameraNearest);
  for (int i = 0; i < 40; ++i) event::handle_scroll(v.t.ui, window, {}, false, 0, -40);
  EXPECT_EQ(v.camera_z(), kCameraFarthest);
}

TEST(EmoteViewer, ArmsFollowTheSkinAndTheRestPosePutsEveryPartAtItsPivot) {
  // The inner edge of an arm stays 4 units from the middle for both skins: 5.5 - 3 / 2 = 4 and 6 -
  // 4 / 2 = 4. Only the outer edge moves.
  for (const auto& [slim, width, centre] : {std::tuple{true, 3.0, 5.5}, std::tuple{false, 4.0, 6.0}}) {
    SCOPED_TRACE(slim);
    EmoteStage v(nullptr, slim);
    v.pulse(16ms);
    EmoteViewerState& s = v.emote_state();
    // Kept as a named local because the scene reference below points into what it borrows.
    const scene3d::view::SubScene::Borrow state = s.handle.sub_scene->borrow();
    const scene3d::Scene3D& scene = state->scene;
    for (std::size_t part = 0; part < 6; ++part) {
      // The pose's single-precision numbers.
      EXPECT_EQ(scene.transform(s.figure.poses[part][0]).values[0], static_cast<float>(kPartPivots[part][0]));
      EXPECT_EQ(scene.transform(s.figure.poses[part][0]).values[1], static_cast<float>(kPartPivots[part][1]));
      for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(scene.transform(s.figure.poses[part][k]).values[0], 0);
    }
    for (const auto& [part, sign] : {std::pair{model::kRightArm, -1.0}, std::pair{model::kLeftArm, 1.0}}) {
      const scene3d::SceneNodeId arm = s.figure.nodes[part];
      // The node's bounds are in its own space; its transform has to be applied before the width
      // and the centre can be compared. The right arm lies on the negative x side.
      const scene3d::Box box = scene3d::transform_box(scene.local_transform(arm), *scene.local_bounds(arm));
      EXPECT_NEAR(box.max[0] - box.min[0], width, 1e-9);
      EXPECT_NEAR((box.max[0] + box.min[0]) / 2, sign * centre, 1e-9);
    }
  }
}

TEST(EmoteViewer, NoSkinOrABadOneLeavesTheTargetEmpty) {
  // A missing skin and bytes that are no picture end alike: no viewer, no child in the pane and no
  // placing.
  for (const std::optional<std::string>& skin : {std::optional<std::string>(), std::optional<std::string>("no picture")}) {
    EmoteStage v(nullptr, false, skin);
    EXPECT_FALSE(v.viewer);
    EXPECT_TRUE(v.t.ui.node(v.pane)->children.empty());
    EXPECT_EQ(v.placed, 0);
  }
  EmoteStage shown(nullptr);
  ASSERT_TRUE(shown.viewer);
  EXPECT_EQ(shown.placed, 1);
  EXPECT_EQ(shown.t.ui.node(shown.pane)->children, std::vector{*shown.viewer});
}

TEST(EmoteViewer, ANewEmoteOrNoneRestartsTheClock) {
  EmoteStage v(emote_of(31, 30, true, {}));
  v.pulse(16ms);
  const std::uint64_t first = v.emote_state().start;
  v.pulse(300ms);
  EXPECT_EQ(v.emote_state().start, first) << "the same emote plays on";
  // The new emote has the same numbers as the old one, so the restart comes from its being another
  // object. The clock starts at the pulse that finds it, 300 + 20 ms after the first start.
  emote_figure::fill_slot(v.slot, emote_of(31, 30, true, {}));
  v.pulse(20ms);
  EXPECT_EQ(v.emote_state().start, first + 320'000'000u);
  EXPECT_EQ(v.emote_state().last_event_time, 0);
  // Taking the emote away counts as a change too, and the start moves on by another 20 ms.
  emote_figure::fill_slot(v.slot, nullptr);
  v.pulse(20ms);
  EXPECT_EQ(v.emote_state().start, first + 340'000'000u);
}

TEST(EmoteViewer, GoldenAFixedFrameWithTwoGlyphs) {
  // Seeded before the stage exists, so that every random number drawn for the glyphs repeats from
  // run to run.
  seed_ui_random(7);
  EmoteStage v(testing::golden_emote());
  v.pulse(16ms);
  v.pulse(400ms);
  // Stops here when the glyph count is off, which tells more than a picture that differs.
  ASSERT_EQ(v.emote_state().particles.size(), 2u);
  EXPECT_TRUE(testing::matches_exactly(v.picture(200, 300), "emote_viewer_two_glyphs"));
}

}  // namespace
}  // namespace dori_ui::skin3d::emote
