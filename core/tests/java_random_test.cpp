// dori::JavaRandom against the JDK's own draws (tools/javavectors/, written
// once by a small Java program) and dori::splitmix64_mix against
// SplittableRandom's published first values.

#include "dori/java_random.hpp"
#include "dori/splitmix64.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of a table: the seed, the call's argument (when it takes one)
// and the draws of a fresh generator, as written.
struct VectorRow {
  std::int64_t seed = 0;
  std::int64_t arg = 0;
  std::vector<std::string> draws;
};

std::vector<VectorRow> vector_table(const std::string& name, bool with_arg) {
  std::ifstream in(std::string(DORI_JAVA_VECTORS_DIR) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<VectorRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    VectorRow row;
    fields >> row.seed;
    if (with_arg) fields >> row.arg;
    for (std::string draw; fields >> draw;) row.draws.push_back(draw);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Each table row drawn again here: every seed of the reference, every
// argument, every draw.
void expect_vector_rows(const std::string& name, bool with_arg, std::size_t count,
                 const std::function<std::string(dori::JavaRandom&, std::int64_t)>& draw) {
  const std::vector<VectorRow> rows = vector_table(name, with_arg);
  ASSERT_EQ(rows.size(), count) << name;
  for (const VectorRow& row : rows) {
    ASSERT_EQ(row.draws.size(), 12u) << name;
    dori::JavaRandom random(row.seed);
    for (std::size_t k = 0; k < row.draws.size(); ++k) {
      EXPECT_EQ(draw(random, row.arg), row.draws[k]) << name << " seed " << row.seed << " arg " << row.arg << " draw " << k;
    }
  }
}

std::string draw_text(std::int32_t v) { return std::to_string(v); }

TEST(JavaRandom, DrawsAsTheJdkForEverySeedOfTheReference) {
  // Seeds 0, 7, -1 and 2^47; next(bits) for 1, 8, 17, 24, 31 and 32 bits.
  expect_vector_rows("next_bits.txt", true, 4 * 6,
              [](dori::JavaRandom& r, std::int64_t bits) { return draw_text(r.next(static_cast<int>(bits))); });
  // Bounds 1, 2, 3, 4, 6, 7, 8, 10, 340, 1000, 2^30 + 1 (half its draws are
  // drawn again) and 2^31 - 1.
  expect_vector_rows("next_int.txt", true, 4 * 12, [](dori::JavaRandom& r, std::int64_t bound) {
    return draw_text(r.next_int(static_cast<std::int32_t>(bound)));
  });
  expect_vector_rows("next_long.txt", false, 4,
                     [](dori::JavaRandom& r, std::int64_t) { return std::to_string(r.next_long()); });
  expect_vector_rows("next_boolean.txt", false, 4,
                     [](dori::JavaRandom& r, std::int64_t) { return std::string(r.next_boolean() ? "true" : "false"); });
  // Java's hexadecimal float and double texts, read back exactly.
  const std::vector<VectorRow> floats = vector_table("next_float.txt", false);
  const std::vector<VectorRow> doubles = vector_table("next_double.txt", false);
  ASSERT_EQ(floats.size(), 4u);
  ASSERT_EQ(doubles.size(), 4u);
  for (const VectorRow& row : floats) {
    dori::JavaRandom random(row.seed);
    for (const std::string& f : row.draws) EXPECT_EQ(random.next_float(), std::strtof(f.c_str(), nullptr)) << f;
  }
  for (const VectorRow& row : doubles) {
    dori::JavaRandom random(row.seed);
    for (const std::string& d : row.draws) EXPECT_EQ(random.next_double(), std::strtod(d.c_str(), nullptr)) << d;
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
