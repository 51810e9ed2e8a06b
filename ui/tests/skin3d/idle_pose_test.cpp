/*
 * Checks the arithmetic behind the idle figure without a viewer or a scene: the pose at a given
 * second, the weight of a wave, the return of a drag and the blending of an emote clip over the
 * idle pose. Times are passed in, as seconds for the pose and as nanoseconds for clips. blend_clip
 * changes the pose it is given, and the clip as well when an interaction stops it.
 */
#include "dori/ui/skin3d/idle_pose.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace dori_ui::skin3d::idle {
namespace {

constexpr std::uint64_t kS = 1'000'000'000;

TEST(IdlePose, AtTheStartTheFigureStandsTurnedEighteenDegrees) {
  // The arguments are the second, the wave's weight, the wave's age and the drag offset in
  // degrees; an age of -1 goes with no wave.
  const Pose p = idle_pose(0, 0, -1, 0);
  EXPECT_EQ(p.parts[0].z, 0);
  EXPECT_EQ(p.parts[0].y, 0);
  EXPECT_EQ(p.parts[0].x, 0);
  EXPECT_DOUBLE_EQ(p.parts[2].z, 5);
  EXPECT_DOUBLE_EQ(p.parts[3].z, -5);
  EXPECT_DOUBLE_EQ(p.parts[4].z, 1.5);
  EXPECT_DOUBLE_EQ(p.parts[5].z, -1.5);
  EXPECT_DOUBLE_EQ(p.yaw, 18);
  EXPECT_EQ(p.offset[0], 0);
  EXPECT_NEAR(p.offset[1], 0.169, 0.001);
  for (const auto& bend : p.bends) EXPECT_EQ(bend, (std::array<float, 2>{0, 0}));
  EXPECT_DOUBLE_EQ(idle_pose(0, 0, -1, 30).yaw, 48) << "the drag offset adds";
}

TEST(IdlePose, TheWaveRaisesTheRightArmAndTheCyclesTakeTheirTurns) {
  EXPECT_EQ(wave_weight(1), 1);
  EXPECT_EQ(wave_weight(2.1), 0);
  EXPECT_DOUBLE_EQ(wave_weight(0.175), 0.5);
  EXPECT_GT(wave_weight(1.9), 0);
  // At full weight the wave alone sets the arm: nothing of the idle swing remains in z or x.
  const Pose p = idle_pose(5, wave_weight(1), 1, 0);
  EXPECT_DOUBLE_EQ(p.parts[2].z, 148 + 16 * std::sin(10.5));
  EXPECT_DOUBLE_EQ(p.parts[2].x, 0);

  const struct {
    double t;
    int s1_sign;
    bool s2;
  } cases[] = {{1, 1, false}, {10, -1, false}, {19, 1, false}, {5, 0, false}, {14.3, 0, false}, {15.2, 0, true},
               {31.5, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const Signals s = signals(c.t);
    // The difference of the two comparisons is the sign, 1, 0 or -1, so a case fixes the direction
    // and not the size.
    EXPECT_EQ((s.s1 > 0) - (s.s1 < 0), c.s1_sign);
    EXPECT_EQ(s.s2 != 0, c.s2);
  }
}

TEST(IdlePose, DragOffsetsWrapAndReturn) {
  // Whole turns are taken off after rounding to the nearest count: 350 - 360 = -10. At 540 the
  // count 1.5 rounds to 2, giving 540 - 720 = -180, while at 180 the count 0.5 rounds to 0 and the
  // angle stays.
  EXPECT_EQ(wrap_degrees(350), -10);
  EXPECT_EQ(wrap_degrees(540), -180) << "a tie goes to the even turn count";
  EXPECT_EQ(wrap_degrees(180), 180);
  // 370 is first wrapped to 10, then loses 6 percent in 0.05 s. A long step of 2 s ends at 0 and
  // does not swing past it.
  EXPECT_DOUBLE_EQ(drag_return(370, 0.05), 10 * (1 - 0.06));
  EXPECT_EQ(drag_return(40, 2), 0);
}

// Each frame holds 36 numbers, of which number 5 is the head's z turn in radians. All frames are
// alike, so a result depends on the blending and not on the moment within the clip.
std::shared_ptr<dori_core::data::emotes::Emote> clip_of(std::uint32_t frames, double fps, bool loop, float head_z) {
  auto e = std::make_shared<dori_core::data::emotes::Emote>();
  e->fps = fps;
  e->frame_count = frames;
  e->loop = loop;
  e->frames.assign(std::size_t{36} * frames, 0.0f);
  for (std::uint32_t f = 0; f < frames; ++f) e->frames[f * 36 + 5] = head_z;
  return e;
}

TEST(IdlePose, ClipsFadeInAndOutAroundTheirLength) {
  EXPECT_DOUBLE_EQ(clip_length(*clip_of(2, 10, false, 0)), 0.1);
  EXPECT_DOUBLE_EQ(clip_length(*clip_of(31, 30, false, 0)), 1);

  // Starts at 10 s and plays for 0.1 s; the fade-out adds 0.3 s, hence the end at 0.4 s.
  Clip short_clip{clip_of(2, 10, false, 0), 10 * kS, std::nullopt};
  Pose p = idle_pose(0, 0, -1, 0);
  EXPECT_TRUE(blend_clip(p, short_clip, 10 * kS + 399'000'000, std::nullopt, 0));
  EXPECT_FALSE(blend_clip(p, short_clip, 10 * kS + 400'000'001, std::nullopt, 0)) << "gone at 0.4 s";

  // 350 degrees against an idle 0 blends through -10.
  Clip turn{clip_of(31, 30, false, static_cast<float>(350 / 57.29577951308232)), 0, std::nullopt};
  Pose q = idle_pose(0, 0, -1, 0);
  ASSERT_TRUE(blend_clip(q, turn, 110'000'000, std::nullopt, 0));
  // 0.11 s is the middle of the 0.22 s fade-in.
  const double m = smooth(0.11 / 0.22);
  EXPECT_NEAR(q.parts[0].z, -10 * m, 1e-4);
  EXPECT_NEAR(q.yaw, 18 + m * (10 - 18), 1e-9) << "the figure turns to the drag offset and 10 degrees";

  Clip looping{clip_of(4, 10, true, 0), 0, std::nullopt};
  Pose r = idle_pose(0, 0, -1, 0);
  EXPECT_TRUE(blend_clip(r, looping, 5 * kS, 4 * kS, 0)) << "an interaction stops it";
  // The stop is stamped with the time of the frame that noticed it, 5 s, and not with the
  // interaction's 4 s. It stays in the clip, so later calls without an interaction go on fading
  // for 0.3 s.
  EXPECT_EQ(looping.stopped, 5 * kS);
  EXPECT_TRUE(blend_clip(r, looping, 5 * kS + 300'000'000, std::nullopt, 0));
  EXPECT_FALSE(blend_clip(r, looping, 5 * kS + 300'000'001, std::nullopt, 0));
}

}  // namespace
}  // namespace dori_ui::skin3d::idle
