#include "dori/core/data/server_profiles.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/temp_home.hpp"

namespace {

namespace sp = dori_core::data::server_profiles;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

TEST(ServerWarnings, DismissedNamesAreKeptOnceInTheirFile) {
  TempDir data;
  EXPECT_FALSE(sp::hidden_warnings(data.path(), "Hypixel"));
  sp::hide_warnings(data.path(), "Hypixel");
  sp::hide_warnings(data.path(), "Dori <SMP>");
  sp::hide_warnings(data.path(), "Hypixel");
  EXPECT_TRUE(sp::hidden_warnings(data.path(), "Hypixel"));
  EXPECT_TRUE(sp::hidden_warnings(data.path(), "Dori <SMP>"));
  EXPECT_FALSE(sp::hidden_warnings(data.path(), "hypixel"));  // exact names
  EXPECT_EQ(read_file(data.path() / "config/server-warnings-hidden.json"),
            "[\n  \"Hypixel\",\n  \"Dori \\u003cSMP\\u003e\"\n]");
}

TEST(ServerWarnings, AnUnreadableFileListsNoneAndIsReplacedOnTheNextDismissal) {
  TempDir data;
  write_file(data.path() / "config/server-warnings-hidden.json", "{not json");
  EXPECT_FALSE(sp::hidden_warnings(data.path(), "Hypixel"));
  sp::hide_warnings(data.path(), "Hypixel");
  EXPECT_TRUE(sp::hidden_warnings(data.path(), "Hypixel"));
}

TEST(ServerProfiles, NoneIsKnownWithoutTheServerCatalogue) {
  TempDir data;
  EXPECT_FALSE(sp::load(data.path(), "mc.hypixel.net"));
  EXPECT_FALSE(sp::evaluate({"id", "xray", "X-Ray"}, data.path() / "xray.jar", nullptr, "xray", "X-Ray"));
}

}  // namespace
