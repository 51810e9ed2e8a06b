/*
 * Checks two version orders, the helpers that split a mod version into its numbers and its
 * prerelease, and the matcher that tests a version against a predicate. Each test is a table of
 * texts with expected results, run through one loop. The two orders share expect_orders, which
 * takes the compare function as a parameter.
 */
#include "dori/core/mods/version_compare.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace mods = dori_core::mods;

constexpr auto kLess = std::strong_ordering::less;
constexpr auto kEqual = std::strong_ordering::equal;
constexpr auto kGreater = std::strong_ordering::greater;

struct OrderCase {
  std::string a;
  std::string b;
  std::strong_ordering expected;
};

// Each case both ways round.
template <std::size_t N>
void expect_orders(std::strong_ordering (*compare)(std::string_view, std::string_view), const OrderCase (&cases)[N]) {
  for (const auto& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // Comparing 0 with an ordering reverses it: less becomes greater and equal stays equal. A
    // table thus needs each pair only once.
    EXPECT_EQ(compare(c.b, c.a), 0 <=> c.expected) << c.b << " vs " << c.a;
  }
}

TEST(PlainVersionOrder, PiecesAtTheLimitsOfSixtyFourBits) {
  const OrderCase cases[] = {
      {"9223372036854775807", "9223372036854775806", kGreater},
      {"9223372036854775808", "0", kEqual},  // one past the largest counts as 0
      {"1..2", "1.0.2", kEqual},
      {"1.2+", "1.2.0.0", kEqual},
      {"1.a.3", "1.0.3", kEqual},
  };
  expect_orders(mods::compare_versions, cases);
}

// A piece gives its leading digits, so "20a" counts as 20 and reading goes on. A piece with no
// leading digit ends the list: "1.x.5" gives only 1. Text from the first dash or plus on is left
// out. Stopping at twelve digits keeps each part far inside 64 bits, as the last case shows.
TEST(ModVersionParts, LeadingNumbersUpToTheFirstBadPiece) {
  // The literal before "3.4" is split in two because a \x escape swallows each hex digit after it
  // and would take in the 3.
  struct Case {
    std::string text;
    std::vector<std::uint64_t> parts;
  } cases[] = {
      {"1.20.1", {1, 20, 1}},
      {"1.20a.3", {1, 20, 3}},
      {"1.x.5", {1}},
      {"1..3", {1}},
      {"1.2.", {1, 2}},
      {"r1.2", {}},
      {"", {}},
      {"1234567890123456", {123456789012}},  // twelve digits at most
      {"  1.2-rc.3+build.4\t", {1, 2}},
      {"1.2+build-7.8", {1, 2}},
      {"\xE3\x80\x80" "3.4\xC2\xA0", {3, 4}},  // Unicode white space is trimmed
      {"18446744073709551615", {184467440737}},
  };
  for (const auto& c : cases) EXPECT_EQ(mods::numeric_parts(c.text), c.parts) << '"' << c.text << '"';
}

// The build is cut off first, so the dash in "+build-5" starts no prerelease, and later dashes
// stay in the text. "1.0-" and "1.2.3" both give an empty result.
TEST(ModVersionParts, PrereleaseIsBetweenTheFirstDashAndTheBuild) {
  const std::pair<std::string, std::string> cases[] = {
      {"1.2.3-beta.2", "beta.2"},
      {"1.2.3-rc-1-x", "rc-1-x"},
      {"1.2.3-rc.1+build-5", "rc.1"},
      {"1.2.3+build-5", ""},
      {"1.2.3", ""},
      {" 1.0-alpha ", "alpha"},
      {"1.0-", ""},
  };
  for (const auto& [text, pre] : cases) EXPECT_EQ(mods::prerelease_part(text), pre) << text;
}

// Numbers decide first; on a tie, a version with a prerelease sorts below one without. Identifiers
// are then compared one by one: numbers by value, so beta.2 comes before beta.10, and numbers
// before text. If one list is the start of the other, the shorter sorts first. The build never
// counts.
TEST(ModVersionOrder, NumbersThenPrereleaseIdentifiers) {
  const OrderCase cases[] = {
      {"1.2.3-beta.2", "1.2.3-beta.10", kLess},
      {"1.2.3-alpha", "1.2.3-Beta", kLess},
      {"1.2.3-rc.1", "1.2.3-rc", kGreater},
      {"1.2.3-rc", "1.2.3", kLess},
      {"1.2.3+build-5", "1.2.3", kEqual},
      {"1.2.3-1", "1.2.3-a", kLess},
      {"1.0.0-0123", "1.0.0-123", kEqual},
      {"1.20a", "1.20", kEqual},
      {" 1.2.3-rc ", "1.2.3", kLess},
      {"\t1.10", "1.9 ", kGreater},
      {"1.2.3+build.5", "1.2.3+build.7", kEqual},
      {"1.2.3-rc.1+b.9", "1.2.3-rc.1+b.1", kEqual},
      {"1.21", "1.21.0", kEqual},
      {"1.21.10", "1.21.9", kGreater},
      {"999999999999", "999999999998", kGreater},
      // Thirteen digits are text, not a number: "1" sorts before "9".
      {"1.0-1000000000000", "1.0-9", kLess},
      {"1.0-", "1.0-0", kLess},  // an empty identifier sorts first
      {"1.0-a..b", "1.0-a.0.b", kLess},
      {"1.0-RC.1", "1.0-rc.1", kEqual},
      {"1.0-\xC3\x89T\xC3\x89", "1.0-\xC3\xA9t\xC3\xA9", kEqual},  // full Unicode lower-casing
      {"1.0-\xC3\xA9", "1.0-z", kGreater},                          // byte order after lower-casing
      {"1.0-beta", "1.0-beta.0", kLess},
  };
  expect_orders(mods::compare_mod_versions, cases);
}

// Terms are split at white space and all must hold, so "1.20 1.21" accepts nothing. Operators use
// the full order, which lets "2.0-rc.1" pass "<2". A plain term compares numbers alone: "1.20.1"
// takes "1.20.1-rc1" but "=1.20.1" refuses it. Whatever follows a wildcard piece is ignored, so
// "1.x.5" accepts "1.7.0". "~1" takes "1.0" but not a bare "1".
TEST(ModVersionPredicate, OperatorsWildcardsAndPlainTerms) {
  struct Case {
    std::string predicate;
    std::vector<std::string> accepted;
    std::vector<std::string> refused;
  } cases[] = {
      {"", {"1.0", "", "x"}, {}},
      {"  ", {"1.0"}, {}},
      {"*", {"1.0", "anything"}, {}},
      {">=1.2 <2", {"1.5", "1.2", "1.99.9", "2.0-rc.1"}, {"2.0", "1.1", "2.0.1"}},
      {">=1.2\t\t <2", {"1.5"}, {"2.0", "1.1"}},
      {"<=1.2", {"1.2", "1.1", "1.2-rc"}, {"1.2.1"}},
      {">1.2", {"1.2.1"}, {"1.2", "1.2+b", "1.1"}},
      {"=1.20.1", {"1.20.1", "1.20.1+build.2"}, {"1.20.1-rc1", "1.20.2"}},
      {"^1.2.0", {"1.9.0", "1.2.0"}, {"2.0.0", "1.1.9", "r1"}},
      {"^0", {"0.5"}, {"1.0"}},
      {"~1.2.0", {"1.2.9", "1.2.0"}, {"1.3.0", "1.1.9"}},
      {"~1", {"1.5", "1.0"}, {"1", "2.0"}},
      {"~1.2", {"1.2.5"}, {"1.3"}},
      {"1.20.x", {"1.20", "1.20.4", "1.20.4-rc1", "1.20.x"}, {"1.21", "1.2", "1"}},
      {"1.x.5", {"1.7.0", "1"}, {"2.0"}},
      {"1.20.*", {"1.20.1"}, {"1.19.1"}},
      {"1.20.X", {"1.20.1"}, {"1.21.1"}},
      {"x", {"5", ""}, {}},
      {"1.2x", {}, {"1.2", "1.20"}},  // not a whole wildcard piece: compared as it is
      {"1.20 1.21", {}, {"1.20", "1.21", "1.20.1"}},
      {"1.20.1", {"1.20.1", "1.20.1-rc1", "1.20.1+build.2", "1.20.1.0"}, {"1.20.2"}},
      {"1.20", {"1.20.0"}, {"1.20.1"}},
      {"0.15.x >=0.15.3", {"0.15.3", "0.15.10"}, {"0.15.2", "0.16.0"}},
  };
  for (const auto& c : cases) {
    for (const auto& v : c.accepted) EXPECT_TRUE(mods::version_matches(c.predicate, v)) << c.predicate << " / " << v;
    for (const auto& v : c.refused) EXPECT_FALSE(mods::version_matches(c.predicate, v)) << c.predicate << " / " << v;
    // The version "*" matches every predicate; " *" is a version like any other.
    EXPECT_TRUE(mods::version_matches(c.predicate, "*")) << c.predicate;
  }
  EXPECT_FALSE(mods::version_matches(">=1.0", " *"));
}

}  // namespace
