/*
 * Runs the whole diagnosis over a profile on disk and checks the joined result. The fixture
 * supplies context and profile, each test adds jars or a doctor.json, and diagnose reads them
 * back. Success is asserted before the result is dereferenced.
 */
#include "dori/doctor/diagnose.hpp"

#include <gtest/gtest.h>

#include "doctor_fixture.hpp"

namespace {

using doctor_test::DoctorTest;
using doctor_test::ids_of;
using doctor_test::meta;
using dori_doctor::diagnose;

using DiagnoseTest = DoctorTest;

TEST_F(DiagnoseTest, ACleanProfileHasNoIssues) {
  add_mod("sodium.jar", meta("sodium", "0.6.0"));
  const auto d = diagnose(context, profile);
  ASSERT_TRUE(d.ok());
  EXPECT_TRUE(d->issues.empty());
  EXPECT_FALSE(d->signature || d->cause);
  EXPECT_FALSE(d->unfixable);
}

TEST_F(DiagnoseTest, ChecksAssembledWithTheHistory) {
  add_mod("map.jar", meta("journeymap", "1.0"));
  add_mod("srv.jar", meta("srv", "1.0", {{"environment", "server"}}));
  add_mod("forge.jar.disabled", meta("forge", "1.0"));
  std::filesystem::create_directories(mods_dir());
  // Two bytes cannot be a complete archive, so this jar is written directly instead of through
  // add_jar, which would produce a readable one.
  dori::testsupport::write_file(mods_dir() / "cut.jar", "PK");
  write("doctor.json", R"({"falseAlarms": ["server-only:srv"],
    "attempts": [{"problem": "issue:broken:cut.jar", "fixKey": "remove:cut.jar", "outcome": "failed"}]})");
  const auto d = diagnose(context, profile);
  ASSERT_TRUE(d.ok());
  // Sorted by severity; the false alarm is gone; the failed fix was tried.
  EXPECT_EQ(ids_of(d->issues), (std::vector<std::string>{"broken:cut.jar", "dori-has:journeymap"}));
  EXPECT_TRUE(d->issues[0].fixes.empty());
  EXPECT_EQ(d->issues[0].tried.size(), 1u);
}

TEST_F(DiagnoseTest, FailsWhereTheInventoryFails) {
  // Written while the profile still has its id, because write() builds its path from *profile.id.
  write("doctor.json", "{}");
  profile.id.reset();
  EXPECT_EQ(diagnose(context, profile).error().text(), "profile without id");
  profile.id = "p1";
  profile.mc_version = "1.7.10";
  EXPECT_EQ(diagnose(context, profile).error().text(), "Unsupported Minecraft version: 1.7.10");
}

}  // namespace
