/*
 * Checks the state beneath the effects: how a colour choice becomes an RGB value, and how a state
 * is made, stepped and judged finished. Stepping moves the clock and then ages, moves and removes
 * particles, while timed events compare the clocks at both ends of the step. Random values come
 * from one generator per state, so several tests replay the draws with a second generator and
 * compare seeds. Others set the clock fields by hand to reach an exact boundary.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::kill {
namespace {

TEST(KillColours, ParticleColourForEachKindOfChoice) {
  const auto jackpot = palette(14);
  EXPECT_EQ(jackpot[0], 0xFFF1A8);
  EXPECT_EQ(jackpot[1], 0xFFB52E);
  const struct {
    // Choice 0 blends the palette's two colours, 1 to 9 are named, 10 cycles the hue, and
    // 0x1000000 marks a custom RGB in the low 24 bits, which keeps custom black apart from choice
    // 0.
    std::int32_t choice;
    // m is the weight from start to end colour. At 0.5 the green of the first row is (241 + 181) /
    // 2 = 211, or D3.
    float m, p, t;
    std::int32_t rgb;
    const char* what;
  } cases[] = {
      {0, 0.5f, 0, 0, 0xFFD36B, "halfway between #FFF1A8 and #FFB52E"},
      {0, 0.0f, 0, 0, 0xFFF1A8, "the start colour"},
      {0, 3.0f, 0, 0, 0xFFB52E, "m above 1 is the end colour"},
      {10, 0.0f, 0, 0, 0xFF4040, "sector 0 with X = 0"},
      {10, 0.9f, 0, -4.6f, 0xFF4018, "a negative clock: sector (0.75, 0, X)"},
      {0x1000000, 0.0f, 0, 0, 0x737373, "black custom: the light tint"},
      {0x1000000, 1.0f, 0, 0, 0x000000, "black custom: the colour itself"},
      {1, 1.0f, 0, 0, 0xFF4D4D, "the first named colour"},
      {9, 1.0f, 0, 0, 0xF4F6FF, "the last named colour"},
  };
  for (const auto& c : cases) EXPECT_EQ(particle_color(jackpot, c.choice, c.m, c.p, c.t), c.rgb) << c.what;
  EXPECT_THROW((void)particle_color(jackpot, 11, 0, 0, 0), java::EffectFault) << "no named colour 11";
  EXPECT_EQ(palette(20)[0], 0xE6F7FF) << "any other kind has kind 0's palette";
}

// Half of 255 is 127.5 and must round up to 0x80.
TEST(KillColours, MixClampsItsWeight) {
  EXPECT_EQ(mix_color(0x000000, 0x00FFFF, 0.5f), 0x008080);
  EXPECT_EQ(mix_color(0x102030, 0xFFFFFF, 1.5f), 0xFFFFFF);
  EXPECT_EQ(mix_color(0x102030, 0xFFFFFF, -1.0f), 0x102030);
  const FxRef fx = new_state(16);
  // Choice 0 gives the piece a colour of its own; a named choice replaces it with the effect's
  // colour.
  EXPECT_EQ(piece_color(*fx, 0, 1), 0xF7D038);
  EXPECT_EQ(piece_color(*fx, 3, 0), effect_color(*fx, 3, 0, 0));
}

TEST(KillStepping, NewStateAndSteps) {
  const FxRef fx = new_state(0);
  // Java's generator scrambles its seed by XOR with 0x5DEECE66D, so seed 7 is stored with a last
  // digit of A. Any draw made while building the state would change it.
  EXPECT_EQ(fx->rng.seed(), 0x5DEECE66ALL);
  EXPECT_EQ(fx->seed, 7);
  EXPECT_EQ(fx->cube_data.length(), 1024u);
  EXPECT_EQ(fx->cube_order.length(), 128u);
  EXPECT_EQ(fx->face_z, 1.0f);
  // A step of zero or negative length must leave the state unstarted, or events at 0 would be lost
  // before the first real step.
  for (const float dt : {0.0f, -1.0f}) {
    advance(*fx, dt);
    EXPECT_EQ(fx->time, 0.0f);
    EXPECT_EQ(fx->prev_time, 0.0f);
    EXPECT_FALSE(fx->started);
  }
  advance(*fx, 0.1f);
  EXPECT_EQ(fx->prev_time, 0.0f);
  EXPECT_EQ(fx->time, 0.1f);
  EXPECT_TRUE(fx->started);
}

// A step covers its end but not its start, so neighbouring steps never both fire an event. The
// unstarted first step also includes 0.
TEST(KillStepping, TimedEventsFireOnTheStepThatCrossesThem) {
  KillFx fx;
  fx.time = 0.1f;  // the first step, before it is marked started
  EXPECT_TRUE(crossed(fx, 0.0f)) << "events at 0 fire on the first step";
  EXPECT_TRUE(crossed(fx, 0.1f)) << "a step landing on T counts";
  fx.started = true;
  EXPECT_FALSE(crossed(fx, 0.0f)) << "and only once";
  fx.prev_time = 0.1f;
  fx.time = 0.2f;
  EXPECT_FALSE(crossed(fx, 0.1f)) << "a step starting on T does not";
  EXPECT_TRUE(crossed(fx, 0.15f));
}

// Kind 19 has no tick of its own: its pieces are functions of the clock.
constexpr Kind kNoTick = 19;

TEST(KillStepping, ParticlesAgeOutAndTheListIsCapped) {
  const FxRef fx = new_state(kNoTick);
  spawn(*fx, 3, 0, 1, 0, 0.01f, 0.1f);
  advance(*fx, 0.033333335f);
  EXPECT_TRUE(fx->particles.empty()) << "a life shorter than a step ends in its first step";
  for (std::size_t i = 0; i < kMaxParticles; ++i) spawn(*fx, 3, 0, 1, 0, 5, 0.1f);
  java::JavaRandom expected = fx->rng;
  (void)expected.next_float();
  // Even when the list is full, spawn returns a particle the caller can go on filling in; it is
  // just not in the list.
  const ParticleRef extra = spawn(*fx, 3, 0, 1, 0, 5, 0.1f);
  EXPECT_EQ(fx->particles.size(), kMaxParticles);
  EXPECT_EQ(std::count(fx->particles.begin(), fx->particles.end(), extra), 0);
  EXPECT_EQ(fx->rng.seed(), expected.seed()) << "the seed is still drawn";
}

TEST(KillStepping, SwallowedVortexParticleGoesTheStepAfter) {
  const FxRef fx = new_state(kNoTick);
  // With a life of 10, two steps of 0.01 cannot age it out, so its removal comes from being
  // swallowed: age is set to life in one step and acted on in the next.
  spawn(*fx, 5, 0, 1.05f, 0, 10, 0.1f);
  advance(*fx, 0.01f);
  ASSERT_EQ(fx->particles.size(), 1u) << "swallowed, not yet removed";
  EXPECT_EQ(fx->particles[0]->age, fx->particles[0]->life);
  advance(*fx, 0.01f);
  EXPECT_TRUE(fx->particles.empty());
}

TEST(KillStepping, RestingCubePieceSnapsToAQuarterTurn) {
  const FxRef fx = new_state(15);
  const ParticleRef p = spawn(*fx, 19, 0, 0.1f, 0, 100, 0.1f);
  // Starting at 1.0, the nearest quarter turn is pi / 2, about 0.57 further. The tilt must
  // approach it without overshooting or turning back.
  p->tilt = 1.0f;
  p->gravity = 9.8f;
  float last = p->tilt;
  for (int i = 0; i < 40; ++i) {
    advance(*fx, 0.033333335f);
    EXPECT_LE(p->tilt, 1.5707964f) << "step " << i;
    EXPECT_GE(p->tilt, last) << "step " << i;
    last = p->tilt;
  }
  EXPECT_NEAR(p->tilt, 1.5707964f, 1e-4f);
  EXPECT_EQ(p->y, 0.1f) << "it rests at its size";
}

TEST(KillStepping, SprayDrawsSixFloatsPerSpark) {
  const FxRef fx = new_state(0);
  spray(*fx, 3, 1.0f, 4.0f, 1.0f);
  ASSERT_EQ(fx->particles.size(), 3u);
  // Seed 7 is the one new_state uses, so both generators start level.
  java::JavaRandom r(7);
  for (int i = 0; i < 18; ++i) (void)r.next_float();  // e, g, o, w, the seed, D
  EXPECT_EQ(fx->rng.seed(), r.seed());
  for (const ParticleRef& p : fx->particles) {
    EXPECT_EQ(p->kind, 2);
    EXPECT_EQ(p->gravity, 4.0f);
    EXPECT_EQ(p->drag, 1.4f);
    EXPECT_GE(p->life, 0.6f);
    EXPECT_LE(p->life, 1.0f);
    EXPECT_GE(p->vy, -0.4f * 4.0f);
  }
}

TEST(KillStepping, FinishedAfterTheKindsLength) {
  const FxRef fx = new_state(0);
  fx->time = 2.2f;
  EXPECT_FALSE(is_finished(*fx)) << "not past the soft length";
  fx->time = 2.21f;
  EXPECT_TRUE(is_finished(*fx)) << "past it with no particles";
  spawn(*fx, 3, 0, 1, 0, 5, 0.1f);
  EXPECT_FALSE(is_finished(*fx)) << "particles keep it going";
  fx->time = 2.81f;
  EXPECT_TRUE(is_finished(*fx)) << "until the hard limit";
  const FxRef phoenix = new_state(3);
  // 2.6f + 0.6f gives 3.1999998f, just below 3.2f. The clock on the limit itself is not yet
  // finished, so a limit written with other rounding could end the effect a step apart.
  phoenix->time = 3.1999998f;
  spawn(*phoenix, 3, 0, 1, 0, 5, 0.1f);
  EXPECT_FALSE(is_finished(*phoenix)) << "2.6 + 0.6 in floats";
}

}  // namespace
}  // namespace dori_ui::effects::kill
