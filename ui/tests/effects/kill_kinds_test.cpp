// The burst idioms and the nine kinds built on them: Shatter, Orbital
// Strike, Black Hole, Phoenix, Soul Reaper, Glitch, Supernova, Meteor and
// Jackpot. Frames are drawn at 420 x 480 and yaw 0.45.

#include <gtest/gtest.h>

#include <algorithm>

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/effects/kill_idioms.hpp"
#include "kill_kinds_support.hpp"

namespace dori_ui::effects::kill {
namespace {

using namespace kill_tests;

// The first checks use steps of several seconds: an event must fire however far a step overshoots
// it, and must stay silent once prev_time has passed it.
TEST(KillIdioms, CrossingsRatesAndCurves) {
  KillFx fx;
  fx.started = true;
  fx.prev_time = 0.1f;
  fx.time = 5.0f;
  EXPECT_TRUE(crossed(fx, 0.3f)) << "one step far past it";
  fx.prev_time = 5.0f;
  fx.time = 6.0f;
  EXPECT_FALSE(crossed(fx, 0.3f)) << "and only once";

  // The count depends on the clocks at both ends of the step, so cutting half a second into
  // fifteen ticks must neither lose an emission nor count one twice. advance leaves prev_time and
  // time in place, which lets emitted be asked after the step.
  KillFx one;
  one.time = 0.5f;
  EXPECT_EQ(idioms::emitted(one, 30.0f), 15) << "rate 30 from 0 to 0.5 in one step";
  FxRef many = new_state(7);
  int total = 0;
  for (int i = 0; i < 15; ++i) {
    advance(*many, kTick);
    total += idioms::emitted(*many, 30.0f);
  }
  EXPECT_EQ(total, 15) << "and in fifteen";

  // The envelope is exactly 1 from 0.1 to 0.6 with both edges included, and lower on either side.
  for (const float x : {0.1f, 0.2f, 0.35f, 0.6f}) EXPECT_EQ(idioms::env(x, 0.1f, 0.6f, 1.4f), 1.0f) << x;
  EXPECT_LT(idioms::env(0.05f, 0.1f, 0.6f, 1.4f), 1.0f);
  EXPECT_LT(idioms::env(0.7f, 0.1f, 0.6f, 1.4f), 1.0f);

  KillFx ring;
  DrawList list;
  ring.time = 0.2f;
  idioms::shock_ring(ring, list, 0.02f, 0.4f, 0.2f, 2.4f, 0.7f, 0.9f, 0xFFFFFF);
  EXPECT_EQ(list.cmds.size(), 1u) << "drawn before its end";
  // Pins the float sum of start and length, so that the next clock lands exactly on the ring's
  // end. The list is shared by the three calls, so a size that stays at 1 means the later calls
  // added nothing.
  EXPECT_EQ(0.02f + 0.4f, 0.42000002f);
  ring.time = 0.42000002f;
  idioms::shock_ring(ring, list, 0.02f, 0.4f, 0.2f, 2.4f, 0.7f, 0.9f, 0xFFFFFF);
  EXPECT_EQ(list.cmds.size(), 1u) << "at u = 1 its alpha is 0, so the list drops it";
  ring.time = 0.43f;
  idioms::shock_ring(ring, list, 0.02f, 0.4f, 0.2f, 2.4f, 0.7f, 0.9f, 0xFFFFFF);
  EXPECT_EQ(list.cmds.size(), 1u) << "and after its end it is not drawn";
}

TEST(KillJackpot, FountainSprayAndReels) {
  // A step landing on 0.3 fires the one-off spray but no coin; the coins begin with the step after
  // it. The expected count there is trunc(60 x 0.35) - 18 = 21 - 18 = 3.
  const FxRef at_start = stepped(14, 0.25f, 0.3f);
  EXPECT_EQ(count_kind(*at_start, 18), 0u) << "no coin at 0.3 itself";
  EXPECT_EQ(count_kind(*at_start, 2), 40u) << "the spray fires";
  const FxRef next = stepped(14, 0.3f, 0.35f);
  EXPECT_EQ(count_kind(*next, 18), static_cast<std::size_t>(java::to_int(60.0f * 0.35f) - 18));
  EXPECT_EQ(count_kind(*stepped(14, 1.25f, 1.3f), 18), 0u) << "no coin from 1.3 on";

  // Long-lived filler takes up the whole list. The generator is copied only after the filling,
  // because spawn draws from it too.
  FxRef full = new_state(14);
  for (std::size_t i = 0; i < kMaxParticles; ++i) spawn(*full, 3, 0, 1, 0, 9, 0.1f);
  java::JavaRandom expected = full->rng;
  full->prev_time = 0.3f;
  full->time = 0.35f;
  full->started = true;
  tick(*full);
  // Three coins fall in this step, so 27 draws. If a full list skipped them, the values drawn
  // later would depend on how many particles happen to be alive.
  for (int i = 0; i < 3 * 9; ++i) (void)expected.next_float();  // nine draws a coin
  EXPECT_EQ(full->rng.seed(), expected.seed()) << "coins still draw at 600 particles";
  EXPECT_EQ(full->particles.size(), kMaxParticles);

  const auto at_rest = own_frame(14, 1.6f);
  const auto plates = with_style(at_rest, DrawKind::Quad, 14);
  ASSERT_EQ(plates.size(), 6u);
  // Two groups of three share the cell: one is told by its full alpha, the other by the second
  // colour of the kind's palette.
  std::size_t opaque = 0, gold = 0;
  for (const DrawCmd& c : plates) {
    opaque += c.alpha == 1.0 ? 1 : 0;
    gold += c.color == 0xFFB52Eu ? 1 : 0;
  }
  EXPECT_EQ(opaque, 3u) << "the symbol plates at full alpha";
  EXPECT_EQ(gold, 3u) << "the backing plates in the end colour";
  EXPECT_TRUE(with_style(own_frame(14, 2.1f), DrawKind::Quad, 14).empty()) << "gone at 2.1";
}

TEST(KillShatterAndBlackHole, DrawsAndLimits) {
  FxRef full = new_state(0);
  for (std::size_t i = 0; i < kMaxParticles; ++i) spawn(*full, 3, 0, 1, 0, 9, 0.1f);
  FxRef empty = new_state(0);
  // Filling the other list used up draws, so the state is copied to start both effects from the
  // same point. Only then does comparing the seeds after one step mean anything.
  empty->rng = full->rng;
  advance(*full, kTick);
  advance(*empty, kTick);
  EXPECT_EQ(full->rng.seed(), empty->rng.seed()) << "the burst draws all its values with the list full";
  EXPECT_EQ(full->particles.size(), kMaxParticles);
  EXPECT_EQ(count_kind(*empty, 1), 60u);
  EXPECT_EQ(count_kind(*empty, 2), 30u);

  // The cutoff looks at the step's end: a step from 1.55 to 1.6 makes no debris although it began
  // before the limit, while one ending at 1.55 still does.
  EXPECT_EQ(count_kind(*stepped(2, 1.55f, 1.6f), 5), 0u) << "no debris at 1.6";
  EXPECT_GT(count_kind(*stepped(2, 1.5f, 1.55f), 5), 0u);
  const auto full_hole = own_frame(2, 1.6f);
  const bool core = std::any_of(full_hole.begin(), full_hole.end(), [](const DrawCmd& c) {
    return c.kind == DrawKind::Glow && c.color == 0 && c.alpha == 1.0;
  });
  EXPECT_TRUE(core) << "the hole is still full at 1.6";
  EXPECT_EQ(with_style(own_frame(2, 1.0f), DrawKind::Line, 0).size(), 48u) << "the accretion disk";
}

TEST(KillOrbital, StrikeOrderBlinkAndScorch) {
  // The step passes 0.38, the strike. The order of the groups matters because they draw from one
  // generator: swapping two would change the random values of both.
  const FxRef strike = stepped(1, 0.35f, 0.4f);
  const auto kinds = kinds_of(*strike);
  ASSERT_EQ(kinds.size(), 50u + 18u + 2u);
  EXPECT_TRUE(std::all_of(kinds.begin(), kinds.begin() + 50, [](int k) { return k == 2; })) << "spray first";
  EXPECT_TRUE(std::all_of(kinds.begin() + 50, kinds.begin() + 68, [](int k) { return k == 3; })) << "then puffs";
  EXPECT_TRUE(std::all_of(kinds.begin() + 68, kinds.end(), [](int k) { return k == 4; })) << "then embers";
  const struct {
    float t;
    double alpha;
  } blinks[] = {{0.0f, 0.9}, {0.03f, 0.9}, {0.07f, 0.45}, {0.13f, 0.9}};
  for (const auto& b : blinks) {
    const auto ring = with_style(own_frame(1, b.t), DrawKind::Sprite, 261);
    ASSERT_EQ(ring.size(), 1u) << b.t;
    EXPECT_NEAR(ring[0].alpha, b.alpha, 1e-6) << b.t;
  }
  // Clocks 0.48, 0.68 and 0.98: the scorch must hold full alpha well after the strike instead of
  // fading at once.
  for (const float u : {0.1f, 0.3f, 0.6f}) {
    const auto scorch = with_style(own_frame(1, 0.38f + u), DrawKind::Sprite, 279);
    ASSERT_EQ(scorch.size(), 1u);
    EXPECT_NEAR(scorch[0].alpha, 1.0, 1e-5) << u;
  }
}

TEST(KillPhoenix, BurstFlamesFeathersAndEyes) {
  const auto rising = kinds_of(*stepped(3, 0.44f, 0.46f));
  ASSERT_GT(rising.size(), 60u);
  EXPECT_TRUE(std::all_of(rising.begin(), rising.begin() + 60, [](int k) { return k == 2; })) << "spray first";
  EXPECT_EQ(rising[60], 4) << "then flames";
  // Feathers follow the whole numbers passed by 7 t. From 0.5 to 0.9 it runs from 3.5 to 6.3 and
  // passes three of them, yet one feather is made. From 0.56 to 0.58 it goes from 3.92 to 4.06,
  // and from 0.6 to 0.62 it passes none.
  EXPECT_EQ(count_kind(*stepped(3, 0.5f, 0.9f), 6), 1u) << "one feather however far the step goes";
  EXPECT_EQ(count_kind(*stepped(3, 0.56f, 0.58f), 6), 1u) << "7 t crosses 4";
  EXPECT_EQ(count_kind(*stepped(3, 0.6f, 0.62f), 6), 0u);
  const FxRef end = stepped(3, 2.2f, 2.25f);
  EXPECT_EQ(count_kind(*end, 4), 0u) << "no flame at 2.25";
  EXPECT_EQ(count_kind(*end, 2), 70u) << "the final burst";

  FxRef fx = new_state(3);  // facing (0, 1)
  fx->time = 1.0f;
  DrawList list;
  list.focal = 900;
  draw_phoenix(*fx, 0, list);
  // The eyes sit 0.62 above the body's position, 0.12 ahead and 0.06 to either side. With facing
  // (0, 1), ahead is +z and sideways is x, so the offsets can be added directly. The list that
  // drew them also projects the expected points, so both use the same focal length.
  const java::FloatArray p = phoenix_pos(1.0f);
  const float yh = p[1] + 0.62f;
  std::vector<double> eyes;
  for (const DrawCmd& c : list.cmds)
    if (c.kind == DrawKind::Sprite && c.style == 11) eyes.push_back(c.x);
  ASSERT_EQ(eyes.size(), 2u);
  EXPECT_DOUBLE_EQ(eyes[0], list.project(p[0] - 0.06f, yh, p[2] + 0.12f).sx);
  EXPECT_DOUBLE_EQ(eyes[1], list.project(p[0] + 0.06f, yh, p[2] + 0.12f).sx);
}

TEST(KillMeteor, PathTrailImpactAndCrater) {
  const java::FloatArray start = meteor_pos(0);
  EXPECT_EQ(start[0], -5.0f);
  EXPECT_EQ(start[1], 10.0f);
  EXPECT_EQ(start[2], -2.5f);
  EXPECT_NEAR(meteor_pos(0.5f)[1], 0.2f, 1e-6f);
  const auto first = own_frame(8, 0.0f);
  // For a line, x and y are one end and param1 and param2 the other. At clock 0 there is no path
  // behind the meteor yet, so each trail has no length.
  const auto trails = with_style(first, DrawKind::Line, 0);
  ASSERT_EQ(trails.size(), 2u);
  for (const DrawCmd& c : trails) {
    EXPECT_EQ(c.x, c.param1) << "both trail ends collapse at t = 0";
    EXPECT_EQ(c.y, c.param2);
  }
  // The impact step holds 34 rocks, then 50 sparks, then 18 particles of kind 16, so the groups
  // start at 0, 34 and 84. The exact total also rules out trail particles made in the same step.
  const FxRef impact = stepped(8, 0.48f, 0.52f);
  EXPECT_EQ(count_kind(*impact, 4), 0u) << "no ember in the step crossing 0.5";
  const auto kinds = kinds_of(*impact);
  ASSERT_EQ(kinds.size(), 34u + 50u + 18u) << "and no trail smoke";
  EXPECT_EQ(kinds[0], 12);
  EXPECT_EQ(kinds[34], 2);
  EXPECT_EQ(kinds[84], 16);
  for (const float u : {0.05f, 0.5f, 1.1f}) {
    const auto crater = with_style(own_frame(8, 0.5f + u), DrawKind::Sprite, 279);
    ASSERT_EQ(crater.size(), 1u);
    EXPECT_NEAR(crater[0].alpha, 1.0, 1e-5) << u;
  }
}

TEST(KillReaperGlitchSupernova, TimedDetails) {
  EXPECT_EQ(count_kind(*stepped(4, 2.1f, 2.3f), 10), 0u) << "wisps stop at 2.2 even across a step";
  EXPECT_GT(count_kind(*stepped(4, 2.0f, 2.15f), 10), 0u);
  // One long step runs past the break at 0.95 and ends at 1.5. The pieces must still start from
  // the links' places at 0.95, or their position would depend on the step's length.
  FxRef reaper = stepped(4, 0.9f, 1.5f);
  ASSERT_EQ(count_kind(*reaper, 11), 14u) << "the chains break";
  const java::FloatArray anchor = reaper_chain_link(0, 0, 0.95f);
  EXPECT_EQ(count_kind(*reaper, 10), reaper->particles.size() - 14);
  const auto it = std::find_if(reaper->particles.begin(), reaper->particles.end(),
                               [](const ParticleRef& p) { return p->kind == 11; });
  EXPECT_EQ((*it)->x, anchor[0]) << "from the chain's shape at 0.95";
  EXPECT_EQ((*it)->z, anchor[2]);
  reaper->prev_time = 1.5f;
  reaper->time = 1.6f;
  tick(*reaper);
  EXPECT_EQ(count_kind(*reaper, 11), 14u) << "once";

  // Two fresh effects share the same fixed seed, so the same step must give identical particles.
  const FxRef a = stepped(5, 0.0f, kTick);
  const FxRef b = stepped(5, 0.0f, kTick);
  ASSERT_EQ(count_kind(*a, 7), count_kind(*b, 7));
  // A skipped cell takes one draw, a filled one seven.
  java::JavaRandom by_hand(7);
  // Replays the pixel burst with a separate generator: one draw decides a cell, and a value above
  // 0.55 leaves it empty; a filled cell takes six more. The order of draws must match the effect's
  // own for the counts to agree.
  std::size_t filled = 0;
  for (int cell = 0; cell < 208; ++cell) {
    if (by_hand.next_float() > 0.55f) continue;
    ++filled;
    for (int i = 0; i < 6; ++i) (void)by_hand.next_float();
  }
  EXPECT_EQ(count_kind(*a, 7), filled);
  for (std::size_t i = 0; i < a->particles.size(); ++i) EXPECT_EQ(a->particles[i]->x, b->particles[i]->x);
  FxRef counted = new_state(5);
  counted->prev_time = 0;
  counted->time = kTick;
  tick(*counted);
  // The digits come after the pixels and cost seven draws apiece. Equal seeds at the end mean the
  // step made no draw beyond these.
  const std::int32_t digits = idioms::emitted(*counted, 26.0f);
  for (int i = 0; i < digits * 7; ++i) (void)by_hand.next_float();
  EXPECT_EQ(counted->rng.seed(), by_hand.seed());

  // Only the end points are compared, so a change of colour or alpha would go unseen. The tears
  // move when trunc(16 t) changes: 0.5 and 0.55 both give 8, 0.57 gives 9.
  auto tears = [](float t) {
    std::vector<double> out;
    for (const DrawCmd& c : own_frame(5, t))
      if (c.kind == DrawKind::Line) out.insert(out.end(), {c.x, c.y, c.param1, c.param2});
    return out;
  };
  EXPECT_EQ(tears(0.5f), tears(0.55f)) << "the same sixteenth";
  EXPECT_NE(tears(0.5f), tears(0.57f));

  // The rays start on 0.45 itself and are gone 1.05 s later, at 1.5.
  EXPECT_EQ(with_style(own_frame(6, 0.45f), DrawKind::Line, 0).size(), 36u) << "the explosion at 0.45";
  EXPECT_EQ(with_style(own_frame(6, 0.44f), DrawKind::Line, 0).size(), 0u);
  EXPECT_EQ(with_style(own_frame(6, 1.5f), DrawKind::Line, 0).size(), 0u) << "rays gone from e = 1.05";
}

TEST(KillKinds, OwnCommandsStayWithinTheirBounds) {
  const struct {
    Kind kind;
    std::size_t most;
  } bounds[] = {{4, 31}, {5, 10}, {6, 43}};
  for (const auto& b : bounds) {
    std::size_t seen = 0;
    // Samples clocks from 0 to 3 s in steps of 0.03. own_frame has no particles, so the bounds
    // cover just the commands the effect draws itself.
    for (int i = 0; i <= 100; ++i) {
      const std::size_t n = own_frame(b.kind, 0.03f * static_cast<float>(i)).size();
      EXPECT_LE(n, b.most) << static_cast<int>(b.kind) << " at " << 0.03 * i;
      seen = std::max(seen, n);
    }
    // For kind 4 the bound is only an upper limit; the other two must reach theirs at one of the
    // sampled clocks, which keeps those numbers tight.
    if (b.kind != 4) {
      EXPECT_EQ(seen, b.most) << "the bound is reached";
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::kill
