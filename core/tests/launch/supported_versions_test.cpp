/*
 * Checks the table of supported game versions and the numeric test for 26.2 or later. The two
 * follow different rules: lookup accepts only the exact text of a row, while
 * is_version_26_2_or_later parses numbers and also accepts versions that have no row, such as
 * 26.10.
 */
#include "dori/core/launch/supported_versions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using dori_core::launch::is_version_26_2_or_later;
using dori_core::launch::SupportedVersion;

TEST(SupportedVersion, EveryRowIsFoundByItsExactText) {
  struct Row {
    const char* mc;
    const char* loader;
    const char* api;
    bool legacy;
  } rows[] = {
      {"1.8.9", "0.20.1", "0.23.1", true},           {"1.9.4", "0.20.1", "0.23.1", true},
      {"1.21.1", "0.19.5", "0.116.17+1.21.1", false}, {"1.21.4", "0.19.5", "0.119.4+1.21.4", false},
      {"1.21.10", "0.19.5", "0.138.4+1.21.10", false}, {"1.21.11", "0.19.5", "0.141.6+1.21.11", false},
      {"26.1", "0.19.5", "0.145.1+26.1", false},     {"26.2", "0.19.5", "0.161.0+26.2", false},
      {"26.3", "0.19.5", "0.165.2+26.3", false},
  };
  // Comparing the sizes first catches a row missing from this list and keeps the indexing of all()
  // below within bounds.
  ASSERT_EQ(SupportedVersion::all().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    auto row = SupportedVersion::lookup(rows[i].mc);
    ASSERT_TRUE(row) << rows[i].mc;
    EXPECT_EQ(row->mc_version, rows[i].mc);
    EXPECT_EQ(row->loader_version, rows[i].loader) << rows[i].mc;
    EXPECT_EQ(row->api_version, rows[i].api) << rows[i].mc;
    // The index is the row's place in the table, so a row inserted in the middle shifts those
    // after it and this list has to follow the same order.
    EXPECT_EQ(row->index, i) << rows[i].mc;
    EXPECT_EQ(row->legacy, rows[i].legacy) << rows[i].mc;
    EXPECT_EQ(SupportedVersion::all()[i].mc_version, rows[i].mc);
  }
}

TEST(SupportedVersion, NearMissesAreUnsupported) {
  // The explicit length keeps the trailing NUL in the last text; built from the plain literal it
  // would be "26.2", which is supported.
  const std::string texts[] = {"",         "1.21",      "26",       "26.10",    " 1.21.4",
                               "1.21.4 ",  "1.21.5",    "26.2-pre1", "1.21.1.", "1.21.100",
                               "26.2\n",  std::string("26.2\0", 5)};
  for (const std::string& text : texts) {
    auto row = SupportedVersion::lookup(text);
    ASSERT_FALSE(row) << text;
    EXPECT_EQ(row.error().message, "Unsupported Minecraft version: " + text);
  }
}

// 1.21.1 is a prefix of the other two, so a lookup by prefix could return index 2 for all three.
TEST(SupportedVersion, PrefixRowsStayApart) {
  EXPECT_EQ(SupportedVersion::lookup("1.21.1")->index, 2u);
  EXPECT_EQ(SupportedVersion::lookup("1.21.10")->index, 4u);
  EXPECT_EQ(SupportedVersion::lookup("1.21.11")->index, 5u);
}

// Parts are compared as numbers, so 26.10 counts as later because 10 is above 2. A bare 27 is
// enough, but 26 without a second part is not. One leading plus per part is accepted; an empty
// part, a space or a letter makes the answer false. 4294967295 is the largest value of 32 unsigned
// bits, and one more is refused instead of wrapping to 0.
TEST(VersionTest, From26Point2On) {
  struct Case {
    const char* version;
    bool later;
  } cases[] = {
      {"26.2", true},        {"26.3", true},       {"26.10", true},      {"26.2.1", true},   {"26-2", true},
      {"27", true},          {"27.0", true},       {"+27", true},        {"+26.+2", true},   {"4294967295", true},
      {"26.1", false},       {"26", false},        {"1.21.11", false},   {"26.", false},     {"27.", false},
      {"27.x", false},       {"26.x", false},      {"", false},          {"abc", false},     {"-27", false},
      {" 27", false},        {"27 ", false},       {"++27", false},      {"4294967296", false}, {"26.4294967296", false},
      {"+", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_version_26_2_or_later(c.version), c.later) << '"' << c.version << '"';
}

}  // namespace
