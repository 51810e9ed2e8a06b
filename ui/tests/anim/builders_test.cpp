/*
 * Checks what the animation builders put into their records: durations, delays, cycle counts,
 * parents, children and key frames. Several tests also play the result through the Animated
 * fixture, since a record can look right and still move wrongly. Transitions with an open start
 * get their key frames from a factory, so those tests either play them or call resolve_key_frames.
 * The expected times are in milliseconds, though marquee and blink take their time arguments in
 * seconds.
 */
#include "dori/ui/anim/builders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "anim_fixture.hpp"

namespace dori_ui::anim {
namespace {

using Kind = Target::Kind;

// Throws, and so fails the test, when the frame has no values or its first value is not a double.
double first_value(const KeyFrame& f) { return std::get<double>(f.values.at(0).value); }

TEST(Builders, TimelineLastsUntilItsLatestKeyFrame) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> times;
    double duration;
  };
  // The order of the frames does not matter, an empty list lasts 0, and a NaN time is passed over,
  // so {nan, 50} lasts 50.
  const Case cases[] = {{{0, 120, 300}, 300}, {{}, 0}, {{300, 120}, 300}, {{nan, 50}, 50}};
  for (const Case& c : cases) {
    testing::Animated a;
    std::vector<KeyFrame> frames;
    for (double t : c.times) frames.push_back({t, {}, nullptr});
    EXPECT_EQ(a.ui.animation(a.ui.timeline(frames))->duration, c.duration) << c.times.size();
  }
}

TEST(Builders, CompositesLastTheLongestChildOrTheSumAndAdoptTheirChildren) {
  struct Case {
    double fade_delay;
    std::int32_t fade_cycles;
    double together;
    double sequence;
  };
  // The slide lasts 260 and one fade 200. A delay of 100 makes the fade 300, so together is 300
  // and in sequence 560; three cycles make it 600 and 860.
  const Case cases[] = {
      {0, 1, 260, 460},
      {100, 1, 300, 560},
      {0, 3, 600, 860},
      {0, -1, 260, 460},  // endless counts one cycle
  };
  for (const Case& c : cases) {
    testing::Animated a;
    const std::size_t fade = a.ui.fade(a.node, std::nullopt, 1.0, 200);
    const std::size_t slide = a.ui.translate_to(a.node, {}, {std::nullopt, 0.0}, 260);
    a.ui.animation(fade)->set_delay(c.fade_delay);
    a.ui.animation(fade)->set_cycle_count(c.fade_cycles);
    const std::size_t together = a.ui.animate_together({fade, slide, 99});  // 99: no record, counts 0
    EXPECT_EQ(a.ui.animation(together)->duration, c.together);
    EXPECT_EQ(a.ui.animation(fade)->parent, together);
    // The same children are adopted a second time, and the parent then names the newer composite.
    const std::size_t sequence = a.ui.animate_sequence({fade, slide, 99});
    EXPECT_EQ(a.ui.animation(sequence)->duration, c.sequence);
    EXPECT_EQ(a.ui.animation(slide)->parent, sequence);
  }
}

TEST(Builders, AChildIndexNamingTheCompositesOwnSlotIsNoChild) {
  struct Case {
    const char* name;
    bool sequence;
    bool freed;  // the stale index is a freed slot, else the list length
  };
  const Case cases[] = {{"together, list length", false, false},
                        {"together, freed slot", false, true},
                        {"sequence, list length", true, false},
                        {"sequence, freed slot", true, true}};
  for (const Case& c : cases) {
    testing::Animated a;
    const std::size_t first = a.slide(5, 100);
    const std::size_t slide = a.slide(40, 100);
    // Slots 0 and 1 are in use, so the list length, 2, is the index the composite is about to get.
    std::size_t stale = a.ui.animation_count();
    if (c.freed) a.ui.remove_animation(stale = first);
    const std::vector<std::size_t> children{slide, stale};
    const std::size_t composite = c.sequence ? a.ui.animate_sequence(children) : a.ui.animate_together(children);
    // Guards the setup: the stale index has to be the composite's own slot, or the checks below
    // prove nothing.
    ASSERT_EQ(composite, stale) << c.name;
    const Animation* rec = a.ui.animation(composite);
    EXPECT_EQ(rec->parent, std::nullopt) << c.name;
    EXPECT_EQ(rec->children, std::vector<std::size_t>{slide}) << c.name;
    EXPECT_EQ(rec->duration, 100) << c.name;
    a.ui.play(composite);
    // The first 10 ms frame only starts the run, which leaves 110 ms, enough for the 100 ms slide
    // to reach 40.
    testing::run_for(a, 120);
    EXPECT_EQ(a.x(), 40) << c.name;
    a.ui.play(composite);
    a.ui.stop_animation(composite);
    a.ui.remove_animation(composite);
    EXPECT_EQ(a.ui.animation(composite), nullptr) << c.name;
  }
}

TEST(Builders, MarqueeBlinkAndBobSettings) {
  testing::Animated a;
  struct Case {
    double distance;
    double ms;
  };
  // Time does not simply follow distance: 1584 takes 20000 ms, and a quarter of that distance
  // takes 6000, not 5000.
  for (const Case& c : {Case{396, 6000}, Case{1584, 20000}}) {
    const Animation* m = a.ui.animation(a.ui.marquee(a.node, c.distance, 10));
    EXPECT_EQ(m->duration, c.ms);
    EXPECT_EQ(m->cycle_count, -1);
    // Without auto-reverse each cycle starts over from the beginning instead of running back.
    EXPECT_FALSE(m->auto_reverse);
  }
  const Animation* b = a.ui.animation(a.ui.blink(a.node, 3.4, 0.5));
  // An assert, because the loop below indexes three frames.
  ASSERT_EQ(b->key_frames.size(), 3u);
  EXPECT_EQ(b->duration, 3400);
  EXPECT_EQ(b->delay, 500);
  EXPECT_EQ(b->cycle_count, -1);
  const double times[] = {0, 1700, 3400};
  const double opacities[] = {1.0, 0.2, 1.0};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(b->key_frames[i].time, times[i]);
    EXPECT_EQ(first_value(b->key_frames[i]), opacities[i]);
    // Discrete frames make the opacity switch at 1700 and 3400 ms instead of fading between the
    // values.
    EXPECT_EQ(b->key_frames[i].values[0].interpolator.kind, Interpolator::Kind::Discrete);
  }
  const Animation* bob = a.ui.animation(a.ui.bob(a.node));
  EXPECT_EQ(bob->duration, 1700);
  // The 1700 ms cover one direction only; the reversed cycle brings the node back.
  EXPECT_TRUE(bob->auto_reverse);
  EXPECT_EQ(bob->cycle_count, -1);
}

TEST(Builders, MarqueeRunsLinearlyAndBlinkHoldsEachHalf) {
  testing::Animated a;
  a.ui.play(a.ui.marquee(a.node, 792, 1));  // 1000 ms from 0 to -792
  a.frame(16);
  // 250 ms is the most one pulse advances here, a quarter of the run: 792 / 4 = 198.
  a.frame(250);
  EXPECT_NEAR(a.x(), -198, 1e-9);
  testing::Animated blinking;
  blinking.ui.play(blinking.ui.blink(blinking.node, 3.4, 0));
  blinking.frame(16);
  struct Step {
    double ms;
    double opacity;
  };
  // The steps add up to 1600, 1690, 1710, 3390 and 3410 ms, so they check just before and just
  // after the switches at 1700 and 3400.
  for (const Step& s : {Step{1600, 1.0}, Step{90, 1.0}, Step{20, 0.2}, Step{1680, 0.2}, Step{20, 1.0}}) {
    testing::run_for(blinking, s.ms);
    EXPECT_EQ(blinking.ui.node(blinking.node)->opacity, s.opacity);
  }
}

TEST(Builders, TransitionsReadTheirOpenStartWhenPlayed) {
  testing::Animated a;
  const std::size_t slide = a.ui.translate_to(a.node, {}, {std::nullopt, 0.0}, 300);
  a.ui.node(a.node)->translate_y = 10;  // set after building: read at play
  a.ui.play(slide);
  a.frame(16);
  a.frame(150);  // half way; EaseBoth gives 0.5
  EXPECT_NEAR(a.ui.node(a.node)->translate_y, 5.0, 1e-9);
  EXPECT_EQ(a.x(), 0.0);  // an axis with neither value is not animated
  // 350 ms in total is past the 300 ms end, so the end value is written exactly and needs no
  // tolerance.
  a.frame(200);
  EXPECT_EQ(a.ui.node(a.node)->translate_y, 0.0);
}

TEST(Builders, FactoriesMakeStartAndEndFrames) {
  testing::Animated a;
  a.ui.node(a.node)->rotate = 30;
  struct Case {
    std::size_t index;
    std::vector<double> times;
    std::vector<std::size_t> counts;
    double last;
  };
  // An open start leaves its value out of the first frame: scale_to has one value at 0 and two at
  // 200, and the open fade has no first frame at all. Spin ends a full turn past the current 30
  // degrees, at 390.
  const Case cases[] = {
      {a.ui.scale_to(a.node, {0.5, std::nullopt}, {1.0, 1.2}, 200), {0, 200}, {1, 2}, 1.0},
      {a.ui.fade(a.node, 0.25, 1.0, 200), {0, 200}, {1, 1}, 1.0},
      {a.ui.fade(a.node, std::nullopt, 0.0, 120), {120}, {1}, 0.0},
      {a.ui.spin(a.node, 1000), {1000}, {1}, 390.0},
  };
  for (const Case& c : cases) {
    const std::vector<KeyFrame> frames = resolve_key_frames(a.ui, c.index);
    ASSERT_EQ(frames.size(), c.times.size()) << c.index;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].time, c.times[i]);
      EXPECT_EQ(frames[i].values.size(), c.counts[i]);
      for (const KeyValue& v : frames[i].values) {
        // Easing belongs to the closing frame; a frame before it stays linear.
        EXPECT_EQ(v.interpolator.kind, i + 1 == frames.size() ? Interpolator::Kind::EaseBoth : Interpolator::Kind::Linear);
      }
    }
    EXPECT_EQ(first_value(frames.back()), c.last);
  }
}

TEST(Builders, AfterDelayRunsItsActionOnceWhenThePauseEndsAndFreesItsSlot) {
  testing::Animated a;
  int runs = 0;
  a.ui.after_delay(3000, [&](ui::Ui&) { ++runs; });
  a.frame(16);
  // The frame above only starts the pause, so this reaches 2990 of 3000 ms, and the next 20 ms
  // cross the end.
  testing::run_for(a, 2990);
  EXPECT_EQ(runs, 0);
  ASSERT_TRUE(a.ui.animation(0));
  testing::run_for(a, 20);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(a.ui.animation(0)) << "the pause's slot is free again";
  // Another full delay passes without a second run, so the pause neither repeats nor stays behind.
  testing::run_for(a, 3000);
  EXPECT_EQ(runs, 1);
}

TEST(Builders, OvershootRisesAboveOneBeforeSettling) {
  const Interpolator o = Interpolator::overshoot();
  struct Case {
    double x;
    double y;
  };
  // With u = x - 1, all four points lie on 1 + u * u * (1.9 * u + 0.9). At 0.8 that is 1 + 0.04 *
  // 0.52 = 1.0208, above the end value, and at 0.5 it is 0.9875.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{0.8, 1.0208}, Case{0.5, 1 + 0.25 * (1.9 * -0.5 + 0.9)}}) {
    EXPECT_NEAR(o.ease(c.x), c.y, 1e-12) << c.x;
  }
}

}  // namespace
}  // namespace dori_ui::anim
