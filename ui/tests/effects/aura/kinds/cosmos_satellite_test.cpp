// Cosmos and satellite: the same sky in every aura, the stars' places at
// time 0, the comets' directions and tails, the beacon's blink and the
// body's fixed colour.

#include "effects/aura/kinds/cosmos_satellite.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::boxes_of;
using aura_test::seeded;

constexpr float kTwoPi = 6.2831855f;

// The angle about the vertical axis, growing from x towards z, in the range of atan2: -pi to pi.
float angle_of(const aura_test::Box& b) { return std::atan2(b.centre[2], b.centre[0]); }

// The turn from a to b, within -pi..pi.
float turn(float a, float b) {
  // Angles just either side of the seam are close together although their difference is large:
  // from 3.1 to -3.1 the plain difference is -6.2, and one added turn makes it the true 0.083.
  float d = b - a;
  while (d > 3.1415927f) d -= kTwoPi;
  while (d < -3.1415927f) d += kTwoPi;
  return d;
}

// The two auras differ only in their seed, and their shapes must be equal to the last bit. A star
// or comet that drew from the aura's own random numbers would break this at once.
TEST(AuraCosmos, EveryAuraShowsTheSameSky) {
  for (const float time : {0.0f, 2.5f, 11.0f}) {
    aura_test::ShapeSink first, second;
    const AuraRef a = seeded(kCosmos, 1);
    const AuraRef b = seeded(kCosmos, 99);
    a->time = b->time = time;
    a->draw(aura_test::look(1.2f, 1), first);
    b->draw(aura_test::look(1.2f, 1), second);
    EXPECT_EQ(first.shapes, second.shapes) << time;
    EXPECT_EQ(boxes_of(first.shapes).size(), 48u) << "26 stars, three comets of seven, the moon";
  }
  // At time 0 star l stands at its own fixed angle.
  const auto stars = boxes_of(aura_test::base_shapes(kCosmos, 0, 1));
  for (std::int32_t l = 0; l < 26; ++l) {
    const float theta = hash01(static_cast<std::uint32_t>(l) * 0x27D4EB2DU + 0x165667B1U) * kTwoPi;
    // The angle theta runs from 0 up to a full turn while angle_of gives -pi to pi, so a star at 5
    // radians is read as -1.283. The comparison therefore goes through turn and not through a
    // plain difference.
    EXPECT_NEAR(turn(theta, angle_of(stars[static_cast<std::size_t>(l)])), 0, 1e-4f) << l;
    const float alpha = stars[static_cast<std::size_t>(l)].alpha;
    EXPECT_TRUE(alpha == 1.0f || alpha == 0.35f) << l;
  }
}

// The comets follow the 26 stars as groups of seven boxes, a head and six tail segments, so the
// heads are at 26, 33 and 40. The two times are only 0.02 s apart: the sign of the turn gives the
// direction only as long as a comet moves less than half a circle between them.
TEST(AuraCosmos, CometOneRunsClockwiseAndTailsFade) {
  const float size = 1.5f;
  const auto now = boxes_of(aura_test::base_shapes(kCosmos, 3, size));
  const auto later = boxes_of(aura_test::base_shapes(kCosmos, 3.02f, size));
  const struct {
    std::size_t head;
    bool clockwise;
  } comets[] = {{26, false}, {33, true}, {40, false}};
  for (const auto& c : comets) {
    const float d = turn(angle_of(now[c.head]), angle_of(later[c.head]));
    EXPECT_EQ(d < 0, c.clockwise) << c.head << " turned " << d;
    EXPECT_EQ(now[c.head].alpha, 1.0f);
    for (std::size_t k = 1; k <= 6; ++k) EXPECT_NEAR(now[c.head + k].alpha, 1 - 0.11f * static_cast<float>(k), 1e-6f);
    // The last segment: alpha 0.34 and a half-size of 0.0068 sizes.
    const auto& last = now[c.head + 6];
    EXPECT_NEAR(last.alpha, 0.34f, 1e-6f);
    const auto& q = last.top_corners;
    // The corners are stored as x, y, z triples, so this is the distance between the first two,
    // one edge of the top face. It is twice the half-size: 2 x 0.0068 x 1.5 = 0.0204.
    const float edge = std::hypot(q[0] - q[3], q[1] - q[4], q[2] - q[5]);
    EXPECT_NEAR(edge, 2 * 0.0068f * size, 1e-5f);
  }
}

TEST(AuraSatellite, BeaconBlinksAndTheBodyKeepsItsColour) {
  const struct {
    float time;
    std::uint32_t beacon;
  } blinks[] = {{0, 0xFF3B3B},       {0.2f, 0xFF3B3B},  {0.4166f, 0xFF3B3B}, {0.42f, 0x7A2222},
                {0.8f, 0x7A2222},    {0.84f, 0xFF3B3B}, {1.26f, 0x7A2222}};
  // The light changes between 0.4166 s and 0.42 s, so each half of the blink lasts about 0.417 s.
  // That makes 0.84 s the start of the second blink, red again, and 1.26 s its dark half.
  for (const auto& b : blinks) EXPECT_EQ(beacon_color(b.time), b.beacon) << b.time;
  for (const std::int32_t color : {0, 4, 10}) {
    const auto boxes = boxes_of(aura_test::base_shapes(kSatellite, 0.2f, 1.1f, color));
    ASSERT_EQ(boxes.size(), 18u) << "14 trail cubes, the body, the beacon and two panels";
    EXPECT_EQ(boxes[14].top, 0xD9DEE8u) << color;
    EXPECT_EQ(boxes[15].top, 0xFF3B3Bu) << color;
    // The beacon sits on the body; the panels either side of it.
    EXPECT_NEAR(boxes[15].centre[1] - boxes[14].centre[1], 0.038f * 1.5f * 1.1f, 1e-5f);
    for (std::size_t p = 16; p < 18; ++p)
      EXPECT_NEAR(std::hypot(boxes[p].centre[0] - boxes[14].centre[0], boxes[p].centre[1] - boxes[14].centre[1],
                             boxes[p].centre[2] - boxes[14].centre[2]),
                  0.082f * 1.5f * 1.1f, 1e-5f);
  }
  // The trail follows the orbit back, fading out.
  const auto boxes = boxes_of(aura_test::base_shapes(kSatellite, 2, 1));
  // The first trail cube has an alpha of 14/15 and the last 1/15, so even the end of the trail is
  // still drawn faintly. All cubes keep the orbit's radius of 0.62 at size 1.
  for (std::size_t l = 0; l < 14; ++l) {
    EXPECT_NEAR(boxes[l].alpha, 1 - static_cast<float>(l + 1) / 15, 1e-6f);
    EXPECT_NEAR(std::hypot(boxes[l].centre[0], boxes[l].centre[2]), 0.62f, 1e-5f);
  }
  const AuraRef aura = seeded(kSatellite, 1);
  for (int i = 0; i < 90; ++i) aura->tick(aura_test::look(1, 2), aura_test::kFrame);
  EXPECT_TRUE(aura->particles.empty()) << "drawn from the time alone";
}

}  // namespace
}  // namespace dori_ui::effects::aura
