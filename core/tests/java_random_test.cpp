// dori::JavaRandom against the JDK's own draws (tools/javavectors/, written
// once by a small Java program) and dori::splitmix64_mix against
// SplittableRandom's published first values.

#include "dori/java_random.hpp"
#include "dori/splitmix64.hpp"

#include "dori/testsupport/java_vectors.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using dori::testsupport::java_long;
using dori::testsupport::java_vectors;

// Each table row (seed, the call's argument when it takes one, then twelve
// draws of a fresh generator) drawn again here.
void expect_vector_rows(const std::string& name, bool with_arg, std::size_t count,
                        const std::function<std::string(dori::JavaRandom&, std::int64_t)>& draw) {
  const auto rows = java_vectors(name);
  ASSERT_EQ(rows.size(), count) << name;
  const std::size_t first = with_arg ? 2 : 1;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), first + 12) << name;
    const std::int64_t seed = java_long(row[0]);
    const std::int64_t arg = with_arg ? java_long(row[1]) : 0;
    dori::JavaRandom random(seed);
    for (std::size_t k = first; k < row.size(); ++k) {
      EXPECT_EQ(draw(random, arg), row[k]) << name << " seed " << seed << " arg " << arg << " draw " << k - first;
    }
  }
}

std::string draw_text(std::int32_t v) { return std::to_string(v); }

TEST(JavaRandom, DrawsAsTheJdkForEverySeedOfTheReference) {
  // Seeds 0, 7, -1, 2^47, a negative one and one with bits above 47;
  // next(bits) for 1, 8, 17, 24, 31 and 32 bits.
  expect_vector_rows("next_bits.txt", true, 6 * 6,
              [](dori::JavaRandom& r, std::int64_t bits) { return draw_text(r.next(static_cast<int>(bits))); });
  // Bounds 1, 2, 3, 7, 8, 10, 1000, 2^30 + 1 (half its draws are drawn
  // again) and 2^31 - 1.
  expect_vector_rows("next_int.txt", true, 6 * 9, [](dori::JavaRandom& r, std::int64_t bound) {
    return draw_text(r.next_int(static_cast<std::int32_t>(bound)));
  });
  // Java's hexadecimal float and double texts, read back exactly.
  const auto floats = java_vectors("next_float.txt");
  const auto doubles = java_vectors("next_double.txt");
  ASSERT_EQ(floats.size(), 6u);
  ASSERT_EQ(doubles.size(), 6u);
  for (const auto& row : floats) {
    dori::JavaRandom random(java_long(row[0]));
    for (std::size_t k = 1; k < row.size(); ++k) EXPECT_EQ(random.next_float(), std::strtof(row[k].c_str(), nullptr)) << row[k];
  }
  for (const auto& row : doubles) {
    dori::JavaRandom random(java_long(row[0]));
    for (std::size_t k = 1; k < row.size(); ++k) EXPECT_EQ(random.next_double(), std::strtod(row[k].c_str(), nullptr)) << row[k];
  }
}

TEST(JavaRandom, SeedIsScrambledAndABadBoundDrawsNothing) {
  EXPECT_EQ(dori::JavaRandom(0).seed(), dori::JavaRandom::kMultiplier);
  EXPECT_EQ(dori::JavaRandom(-1).seed(), ~dori::JavaRandom::kMultiplier & dori::JavaRandom::kMask);
  dori::JavaRandom random(7);
  const std::int64_t before = random.seed();
  EXPECT_EQ(random.next_int(0), 0);
  EXPECT_EQ(random.next_int(-5), 0);
  EXPECT_EQ(random.seed(), before);
}

TEST(SplitMix64, MixIsTheFinaliserOfSplittableRandom) {
  // new SplittableRandom(0).nextLong() and the next two: mix64 of 1, 2 and 3
  // golden gammas.
  constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;
  EXPECT_EQ(dori::splitmix64_mix(kGamma), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(dori::splitmix64_mix(2 * kGamma), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(dori::splitmix64_mix(3 * kGamma), 0x06C45D188009454FULL);
  EXPECT_EQ(dori::splitmix64_mix(0), 0u);
  static_assert(dori::splitmix64_mix(0) == 0);
}

}  // namespace
