// How the store writes coin amounts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "dori/launcher/screens/store/format.hpp"

namespace dori_launcher::screens::store {
namespace {

// The sign must not count as a digit, so -999 gets no comma. The smallest int64 has no positive
// counterpart, so negating it before grouping would overflow.
TEST(FormatThousands, GroupsDigitsByThreeFromTheRight) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  for (const Case c : {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"}, Case{12345, "12,345"},
                       Case{1234567, "1,234,567"}, Case{-1234, "-1,234"}, Case{-1234567, "-1,234,567"},
                       Case{-999, "-999"},
                       Case{std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}}) {
    EXPECT_EQ(format_thousands(c.value), c.text) << c.value;
  }
}

// The cutoff applies to the signed value, so -50000 stays plain. One decimal is rounded with
// halves going up: 12350 is 12.35 thousands and reads 12.4k. No larger unit exists, so 1500000
// stays 1500.0k.
TEST(RewardsShortAmount, PlainBelowTenThousandThenThousandsWithOneDecimal) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  for (const Case c : {Case{0, "0"}, Case{9999, "9999"}, Case{-50000, "-50000"}, Case{10000, "10.0k"},
                       Case{12345, "12.3k"}, Case{12350, "12.4k"}, Case{99950, "100.0k"},
                       Case{1500000, "1500.0k"}}) {
    EXPECT_EQ(rewards_strip::short_amount(c.value), c.text) << c.value;
  }
  EXPECT_EQ(thousands_short(9999), std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::screens::store
