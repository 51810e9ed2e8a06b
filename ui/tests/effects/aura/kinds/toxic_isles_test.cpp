// Toxic and isles: the hop and the island places as pure functions, the
// landings the tick sees (once, never on the first tick, never with the
// time standing still), the squash, and the islands' own colours.

#include "effects/aura/kinds/toxic_isles.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/hop_state.hpp"
#include "effects/aura/kinds/isle_state.hpp"
#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::boxes_of;
using aura_test::seeded;

TEST(AuraToxic, TheHopOfEachBlob) {
  const struct {
    std::int32_t blob;
    float time;
    float phase;
    float height;  // in sizes
  } cases[] = {{0, 0, 0, 0},
               {0, 0.35f * 0.95f, 0.35f, 0.3f},
               {0, 0.7f * 0.95f, 0.7f, 0},
               {0, 0.9f * 0.95f, 0.9f, 0},
               {1, 0, 1.0f / 3, 1.2f * (1.0f / 3 / 0.7f) * (1 - 1.0f / 3 / 0.7f)},
               {2, 0.95f, 2.0f / 3, 1.2f * (2.0f / 3 / 0.7f) * (1 - 2.0f / 3 / 0.7f)}};
  for (const float size : {1.0f, 1.8f}) {
    for (const auto& c : cases) {
      const HopState q = hop_state(c.blob, c.time, size);
      EXPECT_NEAR(q.phase, c.phase, 1e-5f) << c.blob << " at " << c.time;
      EXPECT_NEAR(q.height, c.height * size, 1e-5f) << c.blob << " at " << c.time;
      EXPECT_NEAR(std::hypot(q.x, q.z), 0.6f * size, 1e-5f);
    }
  }
  // Each hop carries the blob 0.8 radians further round.
  const HopState first = hop_state(0, 0, 1);
  // One full period later the phase is 0 again, so the change of angle is purely the step to the
  // next landing place.
  const HopState next = hop_state(0, 0.95f, 1);
  EXPECT_NEAR(std::atan2(first.z, first.x), 0, 1e-6f);
  EXPECT_NEAR(std::atan2(next.z, next.x), 0.8f, 1e-4f);
}

TEST(AuraToxic, LandingsAreSeenOnce) {
  const struct {
    const char* what;
    float before;
    float now;
    float density;
    std::size_t rings;
    // Drops are about three times the density, rounded, but at least two: density 0.4 would give
    // 1.2 and still yields 2.
    std::size_t drops;
  } cases[] = {
      {"across blob 0's landing", 0.6f, 0.7f, 1, 1, 3},
      {"the first tick of an aura", 0, 0.7f, 1, 0, 0},
      {"before any landing", 0.1f, 0.3f, 1, 0, 0},
      {"after it", 0.7f, 0.8f, 1, 0, 0},
      {"density 0.4", 0.6f, 0.7f, 0.4f, 1, 2},
      {"density 2", 0.6f, 0.7f, 2, 1, 6},
      {"density 0", 0.6f, 0.7f, 0, 1, 2},
      {"blob 1 passed its landing and hopped again: unseen", 0.3f, 0.7f, 1, 1, 3},
  };
  for (const auto& c : cases) {
    const AuraRef aura = seeded(kToxic, 1);
    aura->time = c.now;
    // The previous time is passed in, and 0 stands for no earlier tick: from 0 to 0.7 blob 0 would
    // pass its landing, yet nothing may spawn. In the last row blob 1 goes from phase 0.65 round
    // to 0.07, below the landing phase again, so its ring is missed and only blob 0 counts.
    tick_toxic(*aura, c.before, 1.3f, c.density);
    EXPECT_EQ(aura_test::count_variant(*aura, 1012), c.rings) << c.what;
    EXPECT_EQ(aura_test::count_variant(*aura, 1011), c.drops) << c.what;
  }
  const float densities[] = {0, 0.4f, 0.5f, 1, 2};
  const std::int32_t drops[] = {2, 2, 2, 3, 6};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(landing_drops(densities[i]), drops[i]) << densities[i];
  // A tick that ends exactly on the landing phase lands.
  float exact = 0.665f;
  while (hop_state(0, exact, 1).phase < 0.7f) exact = std::nextafter(exact, 1.0f);
  // The loop above steps through neighbouring floats because 0.665 may round to a phase just under
  // 0.7; the time found is the first there that reaches it, so the test pins the bound as
  // inclusive.
  const AuraRef aura = seeded(kToxic, 1);
  aura->time = exact;
  tick_toxic(*aura, 0.6f, 1, 1);
  EXPECT_EQ(aura_test::count_variant(*aura, 1012), 1u);
  // The ring is spawned before its drops, so it is the first particle.
  const AuraParticle& ring = *aura->particles[0];
  const HopState q = hop_state(0, exact, 1);
  EXPECT_EQ(ring.x, static_cast<double>(q.x));
  EXPECT_EQ(ring.z, static_cast<double>(q.z));
  EXPECT_FLOAT_EQ(ring.life, 1.5f);
}

TEST(AuraToxic, ThroughTheFrameStep) {
  const AuraRef aura = seeded(kToxic, 3);
  // This long first step runs past blob 0's landing at 0.665 s, so only the first tick rule can
  // keep the count at 0.
  aura->tick(aura_test::look(1, 1), 0.8f);
  EXPECT_EQ(aura->spawned, 0) << "no landing on the first tick";
  // The tick must store its time for the next one; the two being equal is also what rules out
  // landings while the speed is 0.
  EXPECT_EQ(aura->prev_time, aura->time);
  // Thirty frames cover more than one hop, so a landing is certain in this stretch.
  for (int i = 0; i < 30; ++i) aura->tick(aura_test::look(1, 1), aura_test::kFrame);
  const std::int32_t landed = aura->spawned;
  EXPECT_GT(landed, 0);
  Settings still = aura_test::look(1, 1);
  still.speed = 0;
  const float time = aura->time;
  for (int i = 0; i < 60; ++i) aura->tick(still, aura_test::kFrame);
  EXPECT_EQ(aura->time, time);
  EXPECT_EQ(aura->spawned, landed) << "no landing while the time stands still";
}

TEST(AuraToxic, BlobsSquashAsTheyLand) {
  const float size = 1.2f;
  const struct {
    float phase;
    // r is the squash: positive is flat and wide, negative tall and thin. At 0.85, the middle of
    // the rest, 0.38 gives a half height of 0.62 k and a half width of 1.266 k; at the peak -0.2
    // gives 1.2 k and 0.86 k.
    float r;
  } cases[] = {{0.85f, 0.38f}, {0.35f, -0.2f}, {0.7f, 0}, {0, 0}};
  for (const auto& c : cases) {
    const auto shapes = aura_test::base_shapes(kToxic, c.phase * 0.95f, size);
    ASSERT_EQ(shapes[0].op, aura_test::Op::Sprite) << "the shadow first";
    EXPECT_EQ(shapes[0].style, 315);
    const auto boxes = boxes_of(shapes);
    ASSERT_EQ(boxes.size(), 3u);
    const float k = 0.085f * size;
    const HopState q = hop_state(0, c.phase * 0.95f, size);
    const auto& blob = boxes[0];
    const auto& top = blob.top_corners;
    // The upward face: its height above the centre and its edge.
    const float half_high = top[1] - blob.centre[1];
    // The first two corners of the upward face span one edge; measuring it in x and z together
    // works however the blob is turned.
    const float half_wide = std::hypot(top[0] - top[3], top[2] - top[5]) / 2;
    EXPECT_NEAR(half_high, (1 - c.r) * k, 2e-4f) << c.phase;
    EXPECT_NEAR(half_wide, (c.r * 0.7f + 1) * k, 2e-4f) << c.phase;
    // The centre has to move with the squash: if it stayed at a fixed height, a flattened blob
    // would float and a stretched one sink into the ground.
    EXPECT_NEAR(blob.centre[1] - half_high, q.height, 2e-4f) << "its bottom on the hop";
  }
}

// At size 2 all lengths double, bob included. Island 1 stands at 2 * (0.515 + 0.035 * sin 1.9),
// about 1.096.
TEST(AuraIsles, IslandPlacesAndSizes) {
  const struct {
    std::int32_t k;
    float height, radius, orbit;
  } cases[] = {{0, 0.26f, 0.075f, 0.6f},
               {1, 0.515f, 0.099f, 0.66f},
               {2, 0.345f, 0.087f, 0.6f},
               {3, 0.6f, 0.075f, 0.66f},
               {4, 0.43f, 0.099f, 0.6f}};
  for (const auto& c : cases) {
    const IsleState q = isle_state(c.k, 0, 2);
    // The islands are a fifth of a turn apart at time 0, with the orbit alternating between 0.6
    // and 0.66.
    const float a = 6.2831855f * static_cast<float>(c.k) / 5;
    EXPECT_NEAR(q.x, 2 * c.orbit * std::cos(a), 1e-5f) << c.k;
    EXPECT_NEAR(q.z, 2 * c.orbit * std::sin(a), 1e-5f) << c.k;
    EXPECT_NEAR(q.y, 2 * (c.height + 0.035f * std::sin(static_cast<float>(c.k) * 1.9f)), 1e-5f) << c.k;
    EXPECT_NEAR(q.radius, 2 * c.radius, 1e-6f) << c.k;
  }
  const IsleState first = isle_state(0, 0, 1);
  EXPECT_FLOAT_EQ(first.x, 0.6f);
  EXPECT_FLOAT_EQ(first.y, 0.26f);
  EXPECT_FLOAT_EQ(first.z, 0);
  EXPECT_FLOAT_EQ(first.radius, 0.075f);
}

TEST(AuraIsles, OwnColoursAndDecorations) {
  const auto boxes = boxes_of(aura_test::base_shapes(kIsles, 2.3f, 1.4f));
  ASSERT_EQ(boxes.size(), 32u);
  // Each island's first box is its grass; the trees' crowns follow the trunks.
  const std::size_t grass[] = {0, 7, 12, 19, 25};
  for (const std::size_t g : grass) EXPECT_EQ(boxes[g].top, 0x6CC24Au) << g;
  // Islands 0, 2 and 4 carry trees, whose two crown boxes close the island's group.
  for (const std::size_t crown : {5u, 6u, 17u, 18u, 30u, 31u}) EXPECT_EQ(boxes[crown].top, 0x3F9E3Au) << crown;
  EXPECT_EQ(boxes[11].top, 0x8C8E96u) << "island 1's stone";
  EXPECT_EQ(boxes[23].top, 0xF2D43Au);
  EXPECT_EQ(boxes[24].top, 0xE5484Du);
  const auto tinted = boxes_of(aura_test::base_shapes(kIsles, 2.3f, 1.4f, 5));
  const AuraRef aura = seeded(kIsles, 1);
  aura->time = 2.3f;
  // A chosen colour replaces the grass, taken from the palette at the aura's time, so the
  // comparison aura needs the same time.
  EXPECT_EQ(tinted[0].top, particle_color(*aura, 5, 0.2f, 0));
  EXPECT_EQ(tinted[1].top, 0x8A5A3Cu) << "the earth keeps its colour";
}

TEST(AuraIsles, CrumbsFallFromUnderTheIslands) {
  const AuraRef idle = seeded(kIsles, 1);
  // Density 0 must stop the crumbs altogether, unlike the toxic landings, which keep a minimum of
  // drops.
  for (int i = 0; i < 60; ++i) idle->tick(aura_test::look(1, 0), aura_test::kFrame);
  EXPECT_TRUE(idle->particles.empty());
  const AuraRef aura = seeded(kIsles, 4);
  for (int i = 0; i < 90; ++i) aura->tick(aura_test::look(1, 3), aura_test::kFrame);
  ASSERT_FALSE(aura->particles.empty());
  for (const ParticleRef& p : aura->particles) {
    EXPECT_EQ(p->variant, 40);
    EXPECT_LT(p->y, 0.6 + 0.035) << "below the highest island's top";
    // A new sink for each crumb keeps its six faces apart, so exactly one box comes out.
    aura_test::ShapeSink sink;
    draw_particle(*aura, *p, 1, 0, static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z),
                  p->age / p->life, sink);
    const auto crumb = boxes_of(sink.shapes);
    ASSERT_EQ(crumb.size(), 1u);
    // The crumb's own phase picks its material: below 0.3 it is grey, otherwise it has the brown
    // of the islands' earth.
    EXPECT_EQ(crumb[0].top, p->phase < 0.3f ? 0x7D7F86u : 0x8A5A3Cu);
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
