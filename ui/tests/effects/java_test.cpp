#include "dori/ui/effects/java.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dori_ui::effects::java {
namespace {

TEST(JavaRandom, SeedSevenGivesJavasFirstFloats) {
  JavaRandom r(7);
  // The seed is scrambled by XOR with 0x5DEECE66D: D ^ 7 = A in the last digit. Each float is a
  // 24-bit integer over 2^24, which a float holds exactly, hence EXPECT_EQ.
  EXPECT_EQ(r.seed(), 0x5DEECE66ALL);
  EXPECT_EQ(r.next_float(), 12259095.0f * 0x1.0p-24f);
  EXPECT_EQ(r.next_float(), 10712884.0f * 0x1.0p-24f);
  EXPECT_EQ(r.next_float(), 12568980.0f * 0x1.0p-24f);
}

TEST(JavaRandom, UnseededTakesTheUniquifierThenAdvancesIt) {
  EXPECT_EQ(JavaRandom::kUniquifierStart, 8682522807148012ULL);
  // Read first instead of assumed to be the start value, since any earlier unseeded() call has
  // moved it.
  const std::uint64_t before = JavaRandom::peek_uniquifier();
  (void)JavaRandom::unseeded();
  EXPECT_EQ(JavaRandom::peek_uniquifier(), before + 0x9E3779B97F4A7C15ULL);
  // The uniquifier XOR the clock, then the scramble.
  EXPECT_EQ(JavaRandom::from_uniquifier(0x5DEECE66DULL ^ 7, 0).seed(), 7);
  // 5 ^ 2 = 7, the same as seeding with 7.
  EXPECT_EQ(JavaRandom::from_uniquifier(5, 2).seed(), JavaRandom(7).seed());
}

TEST(JArray, NullAndOutOfRangeUsesFail) {
  const FloatArray none;
  EXPECT_TRUE(none.is_null());
  try {
    (void)none[0];
    FAIL() << "a null array was read";
  } catch (const EffectFault& e) {
    EXPECT_STREQ(e.what(), "array is null");
  }
  EXPECT_THROW((void)none.length(), EffectFault);
  const IntArray three = IntArray::make(3);
  EXPECT_EQ(three.length(), 3u);
  EXPECT_EQ(three[2], 0) << "zero-filled";
  EXPECT_THROW((void)three[3], EffectFault);
  EXPECT_THROW((void)three[-1], EffectFault);
  const IntArray alias = three;
  // The handle is const but its elements are not.
  alias[1] = 42;
  EXPECT_EQ(three[1], 42) << "copies share the buffer";
  const JArray2<float> rows = JArray2<float>::of({FloatArray::make(2), FloatArray{}});
  EXPECT_EQ(rows[0].length(), 2u);
  EXPECT_THROW((void)rows[1][0], EffectFault) << "an absent row";
}

TEST(JavaNumbers, ConversionsSaturateAndMinMaxFollowJava) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(to_int(nan), 0);
  EXPECT_EQ(to_int(3.9e9f), 2147483647);
  EXPECT_EQ(to_int(-3.9e9f), -2147483647 - 1);
  EXPECT_EQ(to_int(-2.7f), -2);
  EXPECT_EQ(to_long(std::nan("")), 0);
  EXPECT_EQ(to_long(1e30), std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(std::isnan(min(nan, 1.0f)));
  // The zeros compare equal, so only the sign bit shows which one came back.
  EXPECT_TRUE(std::signbit(min(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(max(-0.0f, 0.0f)));
  EXPECT_EQ(round_channel(127.5f), 128);
  EXPECT_EQ(round_channel(63.75f), 64);
  // Sine in double of the float, rounded back: not the float sine.
  EXPECT_EQ(sin(1e6f), static_cast<float>(std::sin(1e6)));
}

// Neighbours are compared with a strict <, which by transitivity orders the whole list.
TEST(JavaNumbers, TotalOrderPutsEveryDoubleInItsPlace) {
  const double order[] = {-std::nan(""), -INFINITY, -1.0, -0.0, 0.0, 1e-300, 1.0, INFINITY, std::nan("")};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    EXPECT_LT(total_order_key(order[i]), total_order_key(order[i + 1])) << i;
}

}  // namespace
}  // namespace dori_ui::effects::java
