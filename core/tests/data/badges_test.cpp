/*
 * Checks the three flags kept in config/og-badge.json below a given folder: how they are read and
 * how a save rewrites them. Reading takes JSON true or the text "true" in any case, and anything
 * else, including a damaged file, counts as false. A save reads the flags that way first, changes
 * one, and writes compact JSON.
 */
#include "dori/core/data/badges.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace badges = dori_core::data::badges;
using dori::testsupport::FakeClock;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

class OgBadge : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_ / "config" / "og-badge.json"; }
  // Packs the three getters into one text, in the order use, eligible, thanked: "ue-" means in use
  // and eligible but not thanked.
  std::string flags() const {
    return std::string(badges::og_in_use(dir_.path()) ? "u" : "-") + (badges::og_eligible(dir_.path()) ? "e" : "-") +
           (badges::og_thanked(dir_.path()) ? "t" : "-");
  }

  FakeClock clock_;  // a damaged file's retries take no real time
  TempDir dir_;
};

struct ReadCase {
  const char* name;
  const char* text;
  const char* flags;
};

TEST_F(OgBadge, ReadsFlagsAsBooleansOrTrueTexts) {
  const ReadCase cases[] = {
      {"booleans", R"({"use": true, "eligible": false, "thanked": true})", "u-t"},
      {"true texts in any case", R"({"use": "True", "eligible": "TRUE", "thanked": "yes"})", "ue-"},
      {"numbers and nulls", R"({"use": 1, "eligible": null})", "---"},
      {"an array", "[true, true, true]", "---"},
      {"not JSON", "use=true", "---"},
  };
  EXPECT_EQ(flags(), "---") << "no file";
  for (const ReadCase& c : cases) {
    write_file(file(), c.text);
    EXPECT_EQ(flags(), c.flags) << c.name;
  }
}

TEST_F(OgBadge, SaveWritesTheThreeFlagsFirstAsCompactJson) {
  ASSERT_TRUE(badges::save_og(dir_.path(), "use", true));
  EXPECT_EQ(read_file(file()), R"({"use":true,"eligible":false,"thanked":false})");

  write_file(file(), R"({"thanked": true, "eligible": "TRUE", "color": "gold"})");
  ASSERT_TRUE(badges::save_og(dir_.path(), "use", false));
  // The text "TRUE" came back as a real boolean, and "color" is gone because it is not carried
  // over.
  EXPECT_EQ(read_file(file()), R"({"use":false,"eligible":true,"thanked":true})");

  // A name outside the three is accepted and written after them.
  ASSERT_TRUE(badges::save_og(dir_.path(), "seenAt", true));
  EXPECT_EQ(read_file(file()), R"({"use":false,"eligible":true,"thanked":true,"seenAt":true})");
}

TEST_F(OgBadge, SaveReplacesAFileThatIsNoObject) {
  write_file(file(), "[1, 2, 3]");
  ASSERT_TRUE(badges::save_og(dir_.path(), "thanked", true));
  // An array offers no flags to keep, so the other two start as false.
  EXPECT_EQ(read_file(file()), R"({"use":false,"eligible":false,"thanked":true})");
  EXPECT_EQ(flags(), "--t");
}

}  // namespace
