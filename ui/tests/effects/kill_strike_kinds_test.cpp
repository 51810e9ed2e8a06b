// Frostbite, Tornado, R.I.P., Thunder God, Shadow and Katana: their timed
// spawns, the moments their elements show and the bounds of their own
// commands. Frames are drawn at 420 x 480 and yaw 0.45.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/ui/effects/kill.hpp"
#include "kill_kinds_support.hpp"

namespace dori_ui::effects::kill {
namespace {

using namespace kill_tests;

// The difference type of std::count_if is signed, so the cast lets results compare with unsigned
// counts such as 1u and with sizes.
std::size_t count_if_cmd(const std::vector<DrawCmd>& cmds, auto pred) {
  return static_cast<std::size_t>(std::count_if(cmds.begin(), cmds.end(), pred));
}

// param1 is a sprite's turn. Sorting makes two frames comparable whatever order they draw in, and
// std::includes further down needs sorted input too.
std::vector<double> rotations(const std::vector<DrawCmd>& cmds) {
  std::vector<double> out;
  for (const DrawCmd& c : cmds) out.push_back(c.param1);
  std::sort(out.begin(), out.end());
  return out;
}

// The kind numbers match the tests below: 7 is Frostbite, 9 Tornado, 10 R.I.P., 11 Thunder God, 12
// Shadow and 13 Katana.
TEST(KillStrikeKinds, OwnCommandsStayWithinTheirFigures) {
  struct Bound {
    Kind kind;
    std::size_t most;
    float full_at;  // a clock where every element of the bound shows, or -1
  };
  const Bound bounds[] = {{11, 134, -1}, {12, 167, 1.0f}, {13, 9, -1}, {7, 18, 0.5f}, {9, 138, 0.3f}, {10, 28, 1.0f}};
  for (const Bound& b : bounds) {
    std::size_t most = 0;
    // The clock runs from 0 to 3 s in steps of 0.01, so a peak between two samples goes unseen.
    // Multiplying the index, rather than adding 0.01 each time, keeps rounding errors from
    // building up.
    for (int i = 0; i <= 300; ++i) most = std::max(most, own_frame(b.kind, 0.01f * static_cast<float>(i)).size());
    EXPECT_LE(most, b.most) << static_cast<int>(b.kind);
    // Equality makes the bound tight: where a full clock is given, a bound set too high fails as
    // well as one set too low.
    if (b.full_at >= 0) {
      EXPECT_EQ(own_frame(b.kind, b.full_at).size(), b.most) << static_cast<int>(b.kind);
    }
  }
}

TEST(KillFrostbite, ShatterSpikesAndSnow) {
  // 1.3 s is the very moment of the change: this frame has lost the ice and has the full flash,
  // while 1.29 s still has all the ice.
  const auto at_shatter = own_frame(7, 1.3f);
  EXPECT_TRUE(with_style(at_shatter, DrawKind::Sprite, 521).empty()) << "no spikes or crystal at 1.3";
  EXPECT_EQ(count_if_cmd(at_shatter, [](const DrawCmd& c) { return c.kind == DrawKind::Glow && c.alpha == 1.0; }),
            1u)
      << "the shatter flash at full strength";
  EXPECT_EQ(with_style(own_frame(7, 1.29f), DrawKind::Sprite, 521).size(), 15u) << "14 spikes and the crystal";

  // A step that ends exactly on 1.3 fires the burst and one that starts there does not, so the
  // start of a step is excluded and its end included. Otherwise two neighbouring steps could fire
  // it twice or miss it.
  const FxRef shatter = stepped(7, 1.29f, 1.3f);
  EXPECT_EQ(count_kind(*shatter, 1), 34u);
  EXPECT_EQ(count_kind(*shatter, 3), 10u);
  EXPECT_EQ(count_kind(*shatter, 2), 30u);
  EXPECT_EQ(count_kind(*stepped(7, 1.3f, 1.33f), 1), 0u) << "once";

  // Once every spike has started the spikes hold; while some still wait
  // (a spike of 0.01 or less takes two draws fewer) the later ones shift.
  const auto settled = rotations(with_style(own_frame(7, 1.0f), DrawKind::Sprite, 521));
  // The turns are compared without a tolerance, so they must not depend on the clock once all the
  // spikes have started.
  EXPECT_EQ(rotations(with_style(own_frame(7, 0.5f), DrawKind::Sprite, 521)), settled);
  const auto waiting = rotations(with_style(own_frame(7, 0.03f), DrawKind::Sprite, 521));
  // An empty list is contained in any other, so std::includes would return true and the next check
  // would fail for a misleading reason.
  ASSERT_FALSE(waiting.empty());
  EXPECT_FALSE(std::includes(settled.begin(), settled.end(), waiting.begin(), waiting.end()));

  EXPECT_EQ(count_kind(*stepped(7, 2.3f, 2.39f), 9), 1u);
  // This step covers the whole of the one above, yet yields nothing: the clock at the end of the
  // step decides, and the part before 2.4 is not made up.
  EXPECT_EQ(count_kind(*stepped(7, 2.3f, 2.4f), 9), 0u) << "snow stops on the first tick at 2.4";
  EXPECT_EQ(count_kind(*stepped(7, 0.0f, 0.5f), 9), 10u) << "20 a second";
}

TEST(KillTornadoAndGrave, DustTicksAndTheirMoments) {
  // The two kinds are counted differently over a step of one second: kind 13 gets its full 45,
  // kind 15 one at most per step.
  const FxRef long_step = stepped(9, 0.0f, 1.0f);
  EXPECT_EQ(count_kind(*long_step, 15), 1u) << "one dust cloud however long the step";
  EXPECT_EQ(count_kind(*long_step, 13), 45u);
  // Here too the end of the step decides, so the 0.01 s before 2 s adds nothing. Drawing goes on
  // longer than spawning, as the next two checks show.
  EXPECT_TRUE(stepped(9, 1.99f, 2.5f)->particles.empty()) << "the tick does nothing from 2 s";
  EXPECT_FALSE(with_style(own_frame(9, 2.5f), DrawKind::Line, 0).empty()) << "while the funnel fades";
  EXPECT_TRUE(with_style(own_frame(9, 2.6f), DrawKind::Line, 0).empty()) << "gone at 2.6";

  EXPECT_EQ(count_kind(*stepped(10, 0.0f, 0.03f), 14), 30u) << "the clods";
  EXPECT_EQ(count_kind(*stepped(10, 0.1f, 1.5f), 15), 1u);
  EXPECT_EQ(count_kind(*stepped(10, 2.1f, 2.3f), 15), 0u) << "no dust from 2.2";
  // These three shapes share one reveal, somewhere after 0.55 s and by 1 s.
  for (const std::uint32_t shape : {522u, 264u, 267u}) {
    EXPECT_TRUE(with_style(own_frame(10, 0.55f), DrawKind::Sprite, shape).empty()) << shape;
    EXPECT_FALSE(with_style(own_frame(10, 1.0f), DrawKind::Sprite, shape).empty()) << shape;
  }
  EXPECT_EQ(with_style(own_frame(10, 0.7f), DrawKind::Sprite, 522).size(), 2u) << "two candle flames";
  EXPECT_TRUE(with_style(own_frame(10, 0.1f), DrawKind::Quad, 43).empty()) << "no stone at 0.1";
  EXPECT_EQ(with_style(own_frame(10, 0.3f), DrawKind::Quad, 43).size(), 2u);
}

TEST(KillThunderGod, BoltsScorchesAndArcs) {
  // Alpha is what tells a bolt's path from the pieces of its forks, as all of them are white
  // lines. The small tolerance absorbs float rounding in the products.
  auto white_at = [](const std::vector<DrawCmd>& cmds, double alpha) {
    return count_if_cmd(cmds, [&](const DrawCmd& c) {
      return c.kind == DrawKind::Line && c.color == 0xFFFFFF && std::abs(c.alpha - alpha) < 1e-6;
    });
  };
  const auto first = own_frame(11, 0.0f);
  EXPECT_EQ(white_at(first, 0.35), 14u) << "bolt 0's path at 0.35 brightness";
  // Forks of four pieces fading by a quarter each, from at most the seven
  // joints 4 to 10.
  const std::size_t forks = white_at(first, 0.8 * 0.35);
  EXPECT_LE(forks, 7u);
  EXPECT_GT(forks, 0u) << "this path forks";
  for (const double w : {0.75, 0.5, 0.25}) EXPECT_EQ(white_at(first, 0.8 * 0.35 * w), forks) << w;
  EXPECT_EQ(count_if_cmd(first, [](const DrawCmd& c) { return c.kind == DrawKind::Glow && c.alpha == 1.0; }), 1u)
      << "its flash at full alpha";
  const auto rings = with_style(first, DrawKind::Sprite, 261);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(rings[0].alpha, 0.9, 1e-6);
  EXPECT_TRUE(with_style(first, DrawKind::Sprite, 279).empty()) << "the scorch starts at 0 and is dropped";

  auto white_lines = [](float t) {
    return count_if_cmd(own_frame(11, t), [](const DrawCmd& c) { return c.kind == DrawKind::Line && c.color == 0xFFFFFF; });
  };
  EXPECT_EQ(white_lines(0.21f), 20u) << "between bolts only the arcs";
  // 34 is the 20 arc pieces plus the 14 of a bolt's path. Forks may add to it, hence a lower limit
  // and not an exact count.
  EXPECT_GE(white_lines(0.22f), 34u) << "bolt 1 from 0.22";
  EXPECT_EQ(white_lines(0.49f), 20u);
  EXPECT_GE(white_lines(0.5f), 34u) << "bolt 2 from 0.5";

  // The same whole twelfth (and arcs' twenty-fourth) gives the same path.
  auto geometry = [](float t) {
    // Alpha is left out because it may change while the path holds, and the sort makes the
    // comparison independent of draw order.
    std::vector<std::array<double, 4>> out;
    for (const DrawCmd& c : own_frame(11, t))
      if (c.kind == DrawKind::Line) out.push_back({c.x, c.y, c.param1, c.param2});
    std::sort(out.begin(), out.end());
    return out;
  };
  // 0.001 and 0.04 both lie in twelfth 0 and twenty-fourth 0 (0.04 x 24 = 0.96). 0.09 lies in
  // twelfth 1 (1.08) and twenty-fourth 2 (2.16), so the paths change.
  EXPECT_EQ(geometry(0.001f), geometry(0.04f));
  EXPECT_NE(geometry(0.04f), geometry(0.09f));

  const auto scorches = with_style(own_frame(11, 0.6f), DrawKind::Sprite, 279);
  ASSERT_EQ(scorches.size(), 3u);
  // Each scorch is turned 2.1 further than the one before. The expected values are widened from
  // float because 2.1f as a double is not equal to 2.1.
  EXPECT_EQ(rotations(scorches), (std::vector<double>{0.0, static_cast<double>(2.1f), static_cast<double>(4.2f)}));

  const FxRef fx = new_state(11);
  const java::FloatArray p0 = thunder_strike_point(*fx, 0);
  EXPECT_EQ(p0[0], 0.0f);
  EXPECT_EQ(p0[1], 0.0f);
  // Strike 0 hits the origin; the other two land in a ring around it, and asking again must not
  // move them, or a bolt and its scorch could part.
  for (const std::int32_t i : {1, 2}) {
    const java::FloatArray p = thunder_strike_point(*fx, i);
    const double d = std::hypot(p[0], p[1]);
    EXPECT_GE(d, 0.9) << i;
    EXPECT_LE(d, 1.5) << i;
    EXPECT_EQ(thunder_strike_point(*fx, i)[0], p[0]) << "the same point on every call";
  }
  // The step crosses all three strikes, at 0, 0.22 and 0.5 s, so 3 x 26 = 78. The one at 0 counts
  // although the step starts there.
  EXPECT_EQ(count_kind(*stepped(11, 0.0f, 0.6f), 2), 78u) << "26 sparks a strike";
}

TEST(KillShadowAndKatana, EyesTendrilsSlashesAndPetals) {
  auto eyes = [](float t) { return with_style(own_frame(12, t), DrawKind::Sprite, 11); };
  EXPECT_TRUE(eyes(0.39f).empty());
  EXPECT_TRUE(eyes(1.9f).empty());
  // Asserting the size first stops the test before it indexes an empty list.
  ASSERT_EQ(eyes(0.9f).size(), 2u);
  EXPECT_NEAR(eyes(0.9f)[0].alpha, 1.0, 1e-6);
  ASSERT_EQ(eyes(1.1f).size(), 2u);
  EXPECT_NEAR(eyes(1.1f)[0].alpha, 0.2, 1e-6) << "dimmed while the third is 3";
  EXPECT_EQ(with_style(own_frame(12, 1.0f), DrawKind::Line, 0).size(), 160u) << "eight tendrils of ten pieces, twice";
  EXPECT_TRUE(with_style(own_frame(12, 1.999f), DrawKind::Line, 0).empty()) << "skipped once G is 0.01 or less";
  EXPECT_EQ(count_kind(*stepped(12, 0.0f, 1.0f), 16), 16u);
  // The step begins before 1.7 s but ends after it, and again the end decides.
  EXPECT_TRUE(stepped(12, 1.69f, 1.8f)->particles.empty()) << "no smoke from 1.7";

  // A slash is two lines, so 4, 6 and 2 lines mean two, three and one slash showing.
  EXPECT_EQ(with_style(own_frame(13, 0.1f), DrawKind::Line, 0).size(), 4u);
  EXPECT_EQ(with_style(own_frame(13, 0.3f), DrawKind::Line, 0).size(), 6u) << "all three slashes";
  EXPECT_EQ(with_style(own_frame(13, 0.5f), DrawKind::Line, 0).size(), 2u);
  // The petals fall due after 0.3 s and by 0.34 s, as the step from 0.34 s onwards brings none.
  EXPECT_EQ(count_kind(*stepped(13, 0.3f, 0.34f), 17), 75u);
  EXPECT_EQ(count_kind(*stepped(13, 0.0f, 1.0f), 17), 75u) << "once, however long the step";
  EXPECT_EQ(count_kind(*stepped(13, 0.34f, 0.4f), 17), 0u);
}

}  // namespace
}  // namespace dori_ui::effects::kill
