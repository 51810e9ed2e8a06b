// The arcade's generators against the JDK's draws (tools/javavectors/).

#include "dori/world/java.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/java_vectors.hpp"

namespace {

using dori::testsupport::java_long;
using dori::testsupport::java_vectors;
using dori::testsupport::VectorRow;
using dori_world::java::Random;
using dori_world::java::SplittableRandom;

// The order matters, as draws pick their bound by position. It mixes 1, powers of two and awkward
// sizes: (1 << 30) + 1 fits only once into 31 bits, so almost half of the raw draws are rejected
// and drawn again.
constexpr std::array<std::int32_t, 9> kBounds = {1, 2, 3, 7, 8, 10, 1000, (1 << 30) + 1, 2147483647};

// Each row: the call, the seed, then the draws of a fresh generator.
std::string splittable_draw(SplittableRandom& r, const std::string& call, std::size_t i) {
  if (call == "long") return std::to_string(r.next_long());
  if (call == "int") return std::to_string(r.next_int());
  if (call == "boolean") return r.next_boolean() ? "true" : "false";
  // Must pick the bounds in the order used for the reference. Draws 0 to 8 take positions 0, 5, 1,
  // 6, 2, 7, 3, 8, 4, so every nine draws use each bound once. The i / 9 part shifts the next
  // round, and draw 9 starts at position 1.
  if (call == "bounded") return std::to_string(r.next_int_bounded(kBounds[(i * 5 + i / 9) % 9]));
  ADD_FAILURE() << "unknown call " << call;
  return {};
}

TEST(SplittableRandom, DrawsAsTheJdkForEverySeedOfTheReference) {
  std::size_t bounded_rows = 0;
  for (const VectorRow& row : java_vectors("splittable_random.txt")) {
    const std::string& call = row[0];
    // Rows of splits hold the draws of three generators in a layout of their own and are read by
    // the next test.
    if (call.starts_with("split")) continue;
    SplittableRandom r(java_long(row[1]));
    for (std::size_t k = 2; k < row.size(); ++k) {
      if (call == "double") {
        // Compared without tolerance: the text is parsed back to a double, and every bit of the
        // draw has to agree.
        EXPECT_EQ(r.next_double(), std::strtod(row[k].c_str(), nullptr)) << row[1] << " draw " << k - 2;
      } else {
        // Stops at the first mismatch, since the draws of one row continue one state and later
        // ones would probably differ too.
        ASSERT_EQ(splittable_draw(r, call, k - 2), row[k]) << call << " seed " << row[1] << " draw " << k - 2;
      }
    }
    if (call == "bounded") {
      // The call, the seed and 1000 draws, so a shortened row cannot pass unnoticed.
      EXPECT_EQ(row.size(), 1002u);
      ++bounded_rows;
    }
  }
  // Guards against a reference file that is empty or cut off, with which the loop would check too
  // little and still pass.
  EXPECT_EQ(bounded_rows, 7u);
}

TEST(SplittableRandom, SplitOfSplitAsTheJdkWithTheGammaFix) {
  std::size_t rows = 0;
  for (const VectorRow& row : java_vectors("splittable_random.txt")) {
    if (!row[0].starts_with("split")) continue;
    ++rows;
    SplittableRandom parent(java_long(row[1]));
    // Splitting advances the generator it is called on. The parent and s are therefore read only
    // after both splits, so their draws also show that a split takes the right number of steps.
    SplittableRandom s = parent.split();
    SplittableRandom g = s.split();
    std::vector<std::string> draws;
    for (int k = 0; k < 6; ++k) draws.push_back(std::to_string(g.next_long()));
    for (int k = 0; k < 3; ++k) draws.push_back(std::to_string(s.next_long()));
    for (int k = 0; k < 3; ++k) draws.push_back(std::to_string(parent.next_long()));
    EXPECT_EQ(draws, std::vector<std::string>(row.begin() + 2, row.end())) << row[0] << " " << row[1];
    if (row[0] == "split-fix") {
      // This seed's split did take the corrected gamma: undone, the mixed
      // value has fewer than 24 bit transitions.
      const std::uint64_t raw = SplittableRandom(java_long(row[1])).split().gamma() ^ 0xAAAAAAAAAAAAAAAAULL;
      // The XOR with the shifted value sets a bit wherever two neighbouring bits differ, so the
      // population count measures the transitions.
      EXPECT_LT(__builtin_popcountll(raw ^ (raw >> 1)), 24);
    }
  }
  EXPECT_EQ(rows, 3u);
}

TEST(JavaGenerators, BoundOfOneGivesZeroAndStillTakesAStep) {
  SplittableRandom split(5);
  SplittableRandom split_ahead(5);
  // The result is known beforehand, but a step is still taken. A shortcut that returned 0 at once
  // would put every later draw out of line with the JDK.
  EXPECT_EQ(split.next_int_bounded(1), 0);
  (void)split_ahead.next_int();
  EXPECT_EQ(split.next_long(), split_ahead.next_long());

  Random random(5);
  Random random_ahead(5);
  EXPECT_EQ(random.next_int_bounded(1), 0);
  (void)random_ahead.next(31);
  EXPECT_EQ(random.seed(), random_ahead.seed());
}

TEST(JavaGenerators, PowersOfTwoKeepLowBitsOnSplittableAndHighBitsOnRandom) {
  SplittableRandom split(9);
  SplittableRandom split_raw(9);
  // 16 is a power of two, so the low four bits of one draw are the result.
  EXPECT_EQ(split.next_int_bounded(16), split_raw.next_int() & 15);
  Random random(9);
  Random random_raw(9);
  // Random multiplies and shifts instead, which keeps the top four of 31 bits, hence the shift by
  // 31 - 4 = 27. A raw draw of 0x40000000 gives 8, where the low bits would give 0.
  EXPECT_EQ(random.next_int_bounded(16), random_raw.next(31) >> 27);
}

TEST(JavaRandom, ShufflesSevenAsTheJdkWithSixDraws) {
  const auto rows = java_vectors("shuffle.txt");
  ASSERT_EQ(rows.size(), 6u);
  for (const VectorRow& row : rows) {
    // A row holds the seed, the seven shuffled numbers and one more draw.
    Random random(java_long(row[0]));
    std::vector<int> list = {0, 1, 2, 3, 4, 5, 6};
    random.shuffle(list);
    std::vector<std::string> got;
    for (const int v : list) got.push_back(std::to_string(v));
    // next(32) after the shuffle: it drew exactly the JDK's steps.
    got.push_back(std::to_string(random.next(32)));
    EXPECT_EQ(got, std::vector<std::string>(row.begin() + 1, row.end())) << "seed " << row[0];
  }
  // Bounds 7 down to 2, one draw each.
  Random random(3);
  Random by_hand(3);
  std::vector<int> list = {0, 1, 2, 3, 4, 5, 6};
  random.shuffle(list);
  // Six bounds for seven elements, as the last one left has nowhere to go. Equal seeds afterwards
  // prove that shuffle took the same steps.
  for (std::int32_t bound = 7; bound >= 2; --bound) (void)by_hand.next_int_bounded(bound);
  EXPECT_EQ(random.seed(), by_hand.seed());
  std::vector<int> one = {4};
  random.shuffle(one);
  EXPECT_EQ(random.seed(), by_hand.seed()) << "a list of one draws nothing";
}

TEST(JavaGenerators, UnseededGeneratorsDifferAndKeepTheirGammaOdd) {
  const SplittableRandom a = SplittableRandom::new_unseeded();
  const SplittableRandom b = SplittableRandom::new_unseeded();
  EXPECT_NE(a.seed(), b.seed());
  // The state moves by adding gamma, and only an odd one passes through all 2^64 states before it
  // repeats.
  EXPECT_EQ(a.gamma() & 1, 1u);
  EXPECT_EQ(b.gamma() & 1, 1u);
  EXPECT_NE(Random::new_unseeded().seed(), Random::new_unseeded().seed());
  // The uniquifier times the multiplier, XOR the clock, then the scramble.
  EXPECT_EQ(Random(Random::unseeded_seed(Random::kUniquifierStart, 0)).seed(),
            static_cast<std::int64_t>((Random::kUniquifierStart * 1181783497276652981ULL ^ 0x5DEECE66DULL) &
                                      0xFFFFFFFFFFFFULL));
}

TEST(JavaRandom, EachThreadKeepsItsOwnGenerator) {
  std::int64_t first = 0;
  std::int64_t again = 0;
  Random::with_thread_random([&](Random& r) {
    (void)r.next(32);
    first = r.seed();
  });
  // Draws nothing, so it sees the state the first call left behind. A generator made anew for each
  // call would show another seed.
  Random::with_thread_random([&](Random& r) { again = r.seed(); });
  EXPECT_EQ(first, again) << "the same generator, kept";
  // Starts out equal to first, so the check at the end fails if the callback never ran.
  std::int64_t other = first;
  std::thread([&] { Random::with_thread_random([&](Random& r) { other = r.seed(); }); }).join();
  EXPECT_NE(other, first);
}

using JavaGeneratorsDeathTest = ::testing::Test;

// GoogleTest runs suites named with the ending DeathTest before the others, ahead of the tests
// here that start threads.
TEST_F(JavaGeneratorsDeathTest, ABoundBelowOneStopsTheProgram) {
  // This style runs the test program afresh for each death check instead of going on from a bare
  // fork, which matters where threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is searched in what the dying program writes to stderr, so another kind of crash
  // does not pass. The two generators stop with different messages.
  EXPECT_DEATH((void)SplittableRandom(1).next_int_bounded(0), "bound must be greater than origin");
  EXPECT_DEATH((void)Random(1).next_int_bounded(-3), "assertion failed: bound > 0");
}

}  // namespace
