/*
 * Applies fix actions to a scratch profile and compares the files and profile fields they leave
 * behind with the expected ones. A test writes its starting files with touch, sends actions
 * through ok or error, which both end in fr::apply, and reads the result back with listing and
 * text. The steps of a test share one profile folder and one profile object, so each action starts
 * from what the previous one left. The loader tests must install their endpoints before they apply
 * anything.
 */
#include "dori/doctor/fix_runner/apply.hpp"

#include <gtest/gtest.h>

#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "fix_fixture.hpp"

namespace {

namespace action = dori_doctor::action;
namespace fr = dori_doctor::fix_runner;
using fix_test::FixTest;
using Listing = std::set<std::string>;

class ApplyTest : public FixTest {
 protected:
  dori::Status apply(const dori_doctor::Action& a) { return fr::apply(context, profile, a); }
  // A failed ASSERT_TRUE leaves only this helper, so the calling test carries on and may report
  // follow-up failures after the real one.
  void ok(const dori_doctor::Action& a) {
    const auto done = apply(a);
    ASSERT_TRUE(done.ok()) << done.error().full();
  }
  // Success becomes the text "ok", so one EXPECT_EQ covers both outcomes and prints the real
  // message on a mismatch.
  std::string error(const dori_doctor::Action& a) {
    const auto done = apply(a);
    return done.ok() ? "ok" : done.error().full();
  }
};

TEST_F(ApplyTest, DisableEnableAndRemove) {
  touch("mods/a.jar.disabled", "a");
  const auto a = mods_dir() / "a.jar";
  // The action names a.jar while only a.jar.disabled exists: either name finds the file, and
  // disabling one that is already off succeeds without a change.
  ok(action::Disable{a, "A"});
  EXPECT_EQ(listing(), (Listing{"mods/", "mods/a.jar.disabled"}));
  ok(action::Enable{a, "A"});
  EXPECT_EQ(listing(), (Listing{"mods/", "mods/a.jar"}));
  // Enable and Disable need a file to act on and fail without one; Remove takes a missing file as
  // already done.
  EXPECT_EQ(error(action::Enable{mods_dir() / "b.jar", "B"}), "the file is gone");
  EXPECT_EQ(error(action::Disable{mods_dir() / "b.jar", "B"}), "the file is gone");
  ok(action::Remove{mods_dir() / "b.jar", "B"});  // nothing to do
  ok(action::Disable{a, "A"});
  // Remove moves the file to backups/mods under the name it has on disk, so the .disabled ending
  // is kept.
  ok(action::Remove{a, "A"});
  EXPECT_EQ(listing(), (Listing{"mods/", "backups/", "backups/mods/", "backups/mods/a.jar.disabled"}));
  // Only files of the profile.
  const auto outside = dir / "x.jar";
  dori::testsupport::write_file(outside, "x");
  EXPECT_EQ(error(action::Remove{outside, "X"}), "ok");  // not in the profile: nothing to remove
  EXPECT_EQ(error(action::Disable{outside, "X"}), "the file is gone");
  EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(ApplyTest, RenderDistance) {
  // chunks is an upper limit: with 12, the pair 16/16 becomes 12/12, while 8/4 keeps its values
  // and only gains a final newline. A value that is no number, such as "far", is replaced by the
  // limit. Without a file both keys are written, simulationDistance as 8 for a limit of 12 and as
  // 6 for a limit of 6. In an existing file only renderDistance is added when absent.
  struct Case {
    std::int32_t chunks;
    std::optional<std::string> before;  // absent: no options.txt
    std::string after;
  } cases[] = {
      {12, std::nullopt, "renderDistance:12\nsimulationDistance:8\n"},
      {6, std::nullopt, "renderDistance:6\nsimulationDistance:6\n"},
      {12, "renderDistance:16\nsimulationDistance:16\n", "renderDistance:12\nsimulationDistance:12\n"},
      {12, "renderDistance:8\nsimulationDistance:4", "renderDistance:8\nsimulationDistance:4\n"},
      {12, "renderDistance: 16 \n", "renderDistance:12\n"},
      {12, "renderDistance:far\r\nx:1", "renderDistance:12\nx:1\n"},
      {12, "renderDistance:", "renderDistance:12\n"},
      {12, "gamma:1\n\nsimulationDistance:10\n", "gamma:1\n\nsimulationDistance:10\nrenderDistance:12\n"},
      {-1, "renderDistance:4\n", "renderDistance:-1\n"},
  };
  for (const Case& c : cases) {
    // The rows share one folder; without this, a row for the absent file would run against the
    // file of the row before.
    std::filesystem::remove(profile_dir() / "options.txt");
    if (c.before) touch("options.txt", *c.before);
    ok(action::RenderDistance{c.chunks});
    EXPECT_EQ(text("options.txt"), c.after) << c.before.value_or("(none)");
  }
}

TEST_F(ApplyTest, OptionLines) {
  // The key must match as a whole, so gammaX stays untouched. Each duplicate gamma line is
  // rewritten in place, and a missing key is appended.
  struct Case {
    std::optional<std::string> before;
    std::string after;
  } cases[] = {
      {"gamma:0.5\ngammaX:2\n", "gamma:1.0\ngammaX:2\n"},
      {"gamma:0.5\ngamma:0.7", "gamma:1.0\ngamma:1.0\n"},
      {"fov:70\n", "fov:70\ngamma:1.0\n"},
      {std::nullopt, "gamma:1.0\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(profile_dir() / "options.txt");
    if (c.before) touch("options.txt", *c.before);
    ok(action::Option{"gamma", "1.0"});
    EXPECT_EQ(text("options.txt"), c.after);
  }
  EXPECT_EQ(listing(), Listing{"options.txt"});  // no temporary file left
}

TEST_F(ApplyTest, ShadersOff) {
  ok(action::ShadersOff{});
  EXPECT_EQ(text("config/iris.properties"), "enableShaders=false\n");
  touch("config/iris.properties", "enableShaders=true\nshaderPack=x.zip\n");
  ok(action::ShadersOff{});
  // Unlike Option, this drops the old enableShaders line and appends the new one, so shaderPack
  // moves up to first place.
  EXPECT_EQ(text("config/iris.properties"), "shaderPack=x.zip\nenableShaders=false\n");
  EXPECT_EQ(listing(), (Listing{"config/", "config/iris.properties"}));
}

TEST_F(ApplyTest, MemoryChangesTheProfileAndItsFile) {
  profile.ram_min_mb = 2048;
  profile.ram_max_mb = 4096;
  ok(action::Memory{6144});
  // Setting a maximum also clears the minimum: 2048/4096 becomes unset/6144.
  EXPECT_FALSE(profile.ram_min_mb);
  EXPECT_EQ(profile.ram_max_mb, 6144);
  EXPECT_NE(text("instance.json").find("\"ramMaxMb\": 6144"), std::string::npos) << text("instance.json");
  EXPECT_TRUE(listing().contains("mods/") && listing().contains("logs/"));
  // Zero means no limit of its own: the field is reset and its key left out of instance.json, not
  // written as 0.
  ok(action::Memory{0});
  EXPECT_FALSE(profile.ram_min_mb || profile.ram_max_mb);
  EXPECT_EQ(text("instance.json").find("ramMaxMb"), std::string::npos);
}

TEST_F(ApplyTest, LoaderPins) {
  std::string closed;
  {
    dori::testsupport::FixtureServer gone;
    // The server stops at the end of this block and only its address is kept, so later requests to
    // it find nobody listening.
    closed = gone.base_url();
  }
  auto endpoints = dori_core::endpoints::current();
  endpoints.fabric_meta = closed;
  dori_core::endpoints::install(endpoints);
  ok(action::Loader{"0.99.1"});  // offline: pinned unchecked
  // A find result of 0 means the file starts with the version; what follows it is left open.
  EXPECT_EQ(text("fabric-loader.txt").find("0.99.1"), 0u);
  ok(action::Loader{std::nullopt});
  EXPECT_EQ(listing(), Listing{});
  profile.mc_version = "9.9";
  // The Minecraft version is checked even when the pin is only being cleared.
  EXPECT_EQ(error(action::Loader{std::nullopt}), "Unsupported Minecraft version: 9.9");
  profile.mc_version.reset();
  EXPECT_EQ(error(action::Loader{"0.19.5"}), "Unsupported Minecraft version: null");
}

TEST_F(ApplyTest, LoaderChecksTheBuildsOffered) {
  dori::testsupport::FixtureServer meta;
  meta.route("GET", "/v2/versions/loader/1.21.4",
             dori::testsupport::Reply::json(R"([{"loader": {"version": "0.20.2", "stable": true}},
                                               {"loader": {"version": "0.20.0", "stable": true}},
                                               {"loader": {"version": "0.19.5", "stable": true}}])"));
  auto endpoints = dori_core::endpoints::current();
  endpoints.fabric_meta = meta.base_url();
  dori_core::endpoints::install(endpoints);
  // "0.20" fits both 0.20.2 and 0.20.0, and the lower one is pinned although the higher is listed
  // first.
  ok(action::Loader{"0.20"});
  EXPECT_EQ(text("fabric-loader.txt").find("0.20.0"), 0u);
  EXPECT_EQ(error(action::Loader{"0.21"}), "There is no Fabric Loader 0.21 for Minecraft 1.21.4.");
  // The refused 0.21 leaves the earlier pin in place.
  EXPECT_EQ(text("fabric-loader.txt").find("0.20.0"), 0u);
}

TEST(LoaderVersions, Resolve) {
  const std::vector<std::string> builds = {"0.16.14", "0.16.10", "0.15.11", "0.16.10+x"};
  // Of 0.16.14 and 0.16.10 the lower wins, and the plain 0.16.10 is preferred to 0.16.10+x. A
  // version listed literally is returned as it stands.
  EXPECT_EQ(fr::resolve_loader_version(builds, "0.16"), "0.16.10");
  EXPECT_EQ(fr::resolve_loader_version(builds, "0.16.14"), "0.16.14");
  EXPECT_EQ(fr::resolve_loader_version(builds, "0.16.10+x"), "0.16.10+x");
  EXPECT_EQ(fr::resolve_loader_version(builds, "0.17"), std::nullopt);
}

TEST_F(ApplyTest, CachesAndCdsArchives) {
  touch(".fabric/processedMods/a.jar");
  touch("essential/x/y");
  touch("dori-cds-1.jsa");
  touch("dori-cds-.jsa");
  touch("dori-cds-1.jsa.tmp");
  touch("cds-1.jsa");
  touch("sub/dori-cds-2.jsa");
  ok(action::ClearFabricCache{});
  ok(action::ClearEssentialCache{});
  ok(action::ClearCds{});
  // ClearCds takes only files directly in the profile folder that start with dori-cds- and end in
  // .jsa, even with nothing in between. The other two actions remove their whole folder.
  EXPECT_EQ(listing(), (Listing{"dori-cds-1.jsa.tmp", "cds-1.jsa", "sub/", "sub/dori-cds-2.jsa"}));
  ok(action::ClearFabricCache{});  // missing
  touch(".fabric");
  ok(action::ClearFabricCache{});  // a plain file
  EXPECT_FALSE(std::filesystem::exists(profile_dir() / ".fabric"));
}

TEST_F(ApplyTest, GraphicsAndGarbageCollector) {
  ok(action::Graphics{"vulkan"});
  EXPECT_TRUE(listing().contains("graphics-api.txt")) << testing::PrintToString(listing());
  ok(action::UseG1{});
  // The collector is stored in the settings under env.data_dir, not in the profile, so they are
  // loaded afresh from there.
  EXPECT_EQ(dori_core::settings::Settings::load(env.data_dir).gc, dori_core::settings::GarbageCollector::G1);
  EXPECT_TRUE(std::filesystem::is_directory(env.data_dir / "capes"));
}

}  // namespace
