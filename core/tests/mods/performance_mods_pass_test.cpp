/*
 * Runs the whole per-profile pass that brings the managed mods in line with the game version, the
 * other jars in the folder and the stored state. A test stores a state, lays out jars and routes,
 * and calls run, which does one pass and then reads the state back from disk. The state links one
 * start to the next: installed maps slugs to file names, seen lists mods met at an earlier start,
 * and an installed entry whose jar is gone stands for a deletion by the user. Many tests therefore
 * run the pass twice, since some effects show only at the second start.
 */
#include <gtest/gtest.h>

#include "dori/core/mods/performance_mods.hpp"
#include "performance_mods_fixture.hpp"
#include "record_test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::Files;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using mods::PerformanceMods;
using mods::State;
using perfmods_test::Build;
using perfmods_test::Json;
using perfmods_test::Reply;

// The project id stands for sodium in the dependency check, so a build carrying this is skipped
// while no enabled sodium jar is in the folder.
const Json kNeedsSodium = Json::array({{{"project_id", "AANobbMI"}, {"dependency_type", "required"}}});

class PerformanceModPass : public perfmods_test::PerfModsTest {
 protected:
  // A pass on a fresh profile asks for nearly the whole table, so each slug needs an answer. A
  // test then publishes just the builds it is about, and the other mods come back with an empty
  // list.
  PerformanceModPass() { publish_nothing(); }

  // Returns what was saved, not what the pass returned, so the checks cover the stored form as
  // well. A failed pass is reported without stopping the test.
  State run() {
    auto st = mods::tidy_profile_mods(env, "p1", mods, row);
    EXPECT_TRUE(st) << (st ? "" : st.error().full());
    return PerformanceMods::load(env.data_dir, "p1");
  }
  void store(const State& s) { PerformanceMods::save(env.data_dir, "p1", s); }

  // A jar the launcher installed for this game version at an earlier start;
  // an empty id leaves the jar out of the folder.
  struct Earlier {
    std::string slug;
    std::string file;
    std::string id;
  };
  // Records the current game version, so the pass sees no version change and judges the jars on
  // other grounds. The seen list stays empty, as it is right after the pass that installs a mod.
  void installed_earlier(const std::vector<Earlier>& jars) {
    State s;
    s.game_version = row.mc_version;
    for (const auto& jar : jars) {
      s.installed.put(jar.slug, jar.file);
      if (!jar.id.empty()) put_jar(jar.file, jar.id, "1.0.0");
    }
    store(s);
  }
  std::size_t version_requests(const std::string& slug) const {
    return server.count("GET", "/v2/project/" + slug + "/version");
  }
  // Keeps the order of the map, which lets tests check the order of installation and not just the
  // set of mods.
  static std::vector<std::string> slugs(const mods::OrderedMap& map) {
    std::vector<std::string> out;
    for (const auto& [slug, file] : map) out.push_back(slug);
    return out;
  }
};

TEST_F(PerformanceModPass, AFreshProfileGetsEveryFittingModOnceInTableOrder) {
  // Published in a different order from the expected one. Sodium has to be installed before the
  // two mods that need it, or they would be skipped for an unmet dependency in the same pass.
  publish("better-block-entities", "betterblockentities", {{.version = "1.0.0", .dependencies = kNeedsSodium}});
  publish("cull-fewer-leaves", "cull-fewer-leaves", {{.version = "1.0.0", .dependencies = kNeedsSodium}});
  publish("lithium", "lithium", {{.version = "0.14.0"}});
  publish("sodium", "sodium", {{.version = "0.6.0"}});
  publish("windows-priority-boost", "windows-priority-boost", {{.version = "1.0.0"}});

  State s = run();
  EXPECT_EQ(slugs(s.installed),
            (std::vector<std::string>{"sodium", "lithium", "cull-fewer-leaves", "better-block-entities"}));
  EXPECT_EQ(*s.installed.find("sodium"), file_name("sodium", 0));
  // A mod enters seen at the start after its installation: the list is empty here and holds all
  // four slugs after the second run.
  EXPECT_TRUE(s.seen.items().empty());
  EXPECT_EQ(s.game_version, "1.21.4");
  // This entry is dropped before the catalogue is asked, although a build is published for it.
  EXPECT_EQ(version_requests("windows-priority-boost"), 0u);
  EXPECT_EQ(mods_files().size(), 4u);

  server.clear_log();
  s = run();
  EXPECT_EQ(s.seen.items(),
            (std::vector<std::string>{"sodium", "lithium", "cull-fewer-leaves", "better-block-entities"}));
  // Mods that are recorded and in place cost no request on later starts.
  EXPECT_EQ(version_requests("sodium") + version_requests("lithium"), 0u);
  EXPECT_EQ(mods_files().size(), 4u);
}

TEST_F(PerformanceModPass, ModsThatNeedADeletedSodiumGoAndComeBackWithIt) {
  // The sodium entry has no jar, which the pass reads as deleted by the user. It must not be
  // downloaded again even though a build is published.
  installed_earlier({{"sodium", "sodium.jar", ""},
                     {"cull-fewer-leaves", "cfl.jar", "cull-fewer-leaves"},
                     {"better-block-entities", "bbe.jar", "betterblockentities"}});
  publish("sodium", "sodium", {{.version = "0.6.0"}});
  // No build is published for better-block-entities, so it is removed like this one but does not
  // return at the end.
  publish("cull-fewer-leaves", "cull-fewer-leaves", {{.version = "1.0.0", .dependencies = kNeedsSodium}});

  State s = run();
  EXPECT_TRUE(mods_files().empty());
  EXPECT_EQ(slugs(s.installed), std::vector<std::string>{"sodium"}) << "the user's deletion is respected";
  EXPECT_EQ(version_requests("sodium"), 0u);
  EXPECT_TRUE(log.has("[INFO] Removed cfl.jar - it needs sodium, which isn't installed any more"));
  EXPECT_TRUE(log.has("[INFO] Removed bbe.jar - it needs sodium, which isn't installed any more"));
  // Staying out of seen, together with losing the installed entry, is what separates these mods
  // from ones the user deleted, so they may return later.
  EXPECT_FALSE(s.seen.contains("cull-fewer-leaves"));
  EXPECT_FALSE(s.seen.contains("better-block-entities"));

  // While sodium stays away they find no build without unmet dependencies.
  run();
  EXPECT_TRUE(mods_files().empty());

  // Sodium back: the mods removed for want of it come back.
  put_jar("sodium-user.jar", "sodium", "0.6.0");
  // The user's sodium has another file name than the recorded one. Dependencies are met by the mod
  // id inside a jar, so it still brings cull-fewer-leaves back, now under the catalogue's file
  // name.
  s = run();
  EXPECT_EQ(mods_files(), (Files{file_name("cull-fewer-leaves", 0), "sodium-user.jar"}));
  EXPECT_EQ(*s.installed.find("cull-fewer-leaves"), file_name("cull-fewer-leaves", 0));
}

// Another mod forces a different sodium: the mods that need sodium go with
// the old build and come back with the new one in the same pass.
TEST_F(PerformanceModPass, ModsThatNeedAReplacedSodiumAreInstalledAgainInThePass) {
  publish("sodium", "sodium", {{.version = "0.6.0"}, {.version = "0.5.0"}});
  publish("cull-fewer-leaves", "cull-fewer-leaves", {{.version = "1.0.0", .dependencies = kNeedsSodium}});
  publish("better-block-entities", "betterblockentities", {{.version = "1.0.0", .dependencies = kNeedsSodium}});
  // The first pass installs the mods and the second one marks them as seen. The test needs them
  // seen, to show that this does not block the reinstall.
  run();
  State s = run();
  ASSERT_TRUE(s.seen.contains("cull-fewer-leaves"));
  // Rules out the installed 0.6.0 and leaves 0.5.0 at index 1 as the build to change to.
  put_jar("needs.jar", "needs-old-sodium", "1.0.0", {{"depends", {{"sodium", "<0.6.0"}}}});

  s = run();
  EXPECT_TRUE(log.has("[INFO] Removed cull-fewer-leaves-0.jar - it needs sodium, which isn't installed any more"));
  const Files back = {file_name("better-block-entities", 0), file_name("cull-fewer-leaves", 0), "needs.jar",
                      file_name("sodium", 1)};
  EXPECT_EQ(mods_files(), back);
  EXPECT_EQ(slugs(s.installed), (std::vector<std::string>{"sodium", "cull-fewer-leaves", "better-block-entities"}));

  // And they stay on the following starts.
  s = run();
  // Another start must not remove the dependents again or treat the replaced sodium as a new
  // conflict.
  EXPECT_EQ(mods_files(), back);
  EXPECT_TRUE(s.seen.contains("cull-fewer-leaves"));
}

TEST_F(PerformanceModPass, AModThatDependsOnAnotherVersionOfAManagedJarGetsOneThatFits) {
  publish("sodium", "sodium", {{.version = "0.6.0"}, {.version = "0.5.0"}});
  run();
  ASSERT_TRUE(fs::exists(mods / file_name("sodium", 0)));
  // The installed 0.6.0 lies just outside this range, so the pass changes to 0.5.0 and stores the
  // new file name under the same slug.
  put_jar("needs.jar", "needs-old-sodium", "1.0.0", {{"depends", {{"sodium", "<0.6.0"}}}});

  State s = run();
  EXPECT_TRUE(log.has("[INFO] Another mod needs a different sodium than 0.6.0 - picking one that fits"));
  EXPECT_EQ(mods_files(), (Files{"needs.jar", file_name("sodium", 1)}));
  EXPECT_EQ(*s.installed.find("sodium"), file_name("sodium", 1));
}

// A link the game put in a managed jar's place is never read: the version
// of the file outside the profile it points at judges nothing.
TEST_F(PerformanceModPass, ALinkInAManagedJarsPlaceIsNeverReadForItsVersion) {
  State earlier;
  earlier.game_version = row.mc_version;
  earlier.installed.put("sodium", "sodium-old.jar");
  store(earlier);
  const fs::path outside = root / "outside" / "sodium.jar";
  fs::create_directories(outside.parent_path());
  // The target says 0.6.0, which the range of needs.jar rejects. If the pass followed the link, it
  // would start looking for a replacement.
  dori::testsupport::write_zip(outside, {{"fabric.mod.json", fabric_json("sodium", "0.6.0").dump()}});
  put_jar("needs.jar", "needs-old-sodium", "1.0.0", {{"depends", {{"sodium", "<0.6.0"}}}});
  fs::create_symlink(outside, mods / "sodium-old.jar");
  // A fitting build is on offer, so zero downloads show that no replacement was tried, not that
  // none was found.
  publish("sodium", "sodium", {{.version = "0.5.0"}});

  run();
  EXPECT_FALSE(log.has("[INFO] Another mod needs a different sodium than 0.6.0 - picking one that fits"));
  EXPECT_EQ(downloads("sodium", 0), 0u);
  EXPECT_EQ(mods_files(), (Files{"needs.jar", "sodium-old.jar"}));
}

// The pass reads the folder once for all its managed jars' checks: a jar it
// deletes on the way is no longer there for the checks after it.
TEST_F(PerformanceModPass, AManagedJarDeletedInThePassNoLongerJudgesTheOnesAfterIt) {
  State earlier;
  earlier.game_version = row.mc_version;
  earlier.installed.put("sodium", "sodium-old.jar");
  earlier.installed.put("lithium", "lithium-old.jar");
  store(earlier);
  // Sodium is checked first and goes because needs.jar rejects 0.6.0. It also claims to break
  // lithium 1.0.0, so a folder reading that still held the deleted jar would condemn lithium next.
  put_jar("sodium-old.jar", "sodium", "0.6.0", {{"breaks", {{"lithium", "1.0.0"}}}});
  put_jar("lithium-old.jar", "lithium", "1.0.0");
  put_jar("needs.jar", "needs-old-sodium", "1.0.0", {{"depends", {{"sodium", "<0.6.0"}}}});
  // This build carries no breaks entry, so once sodium is replaced nothing in the folder objects
  // to lithium.
  publish("sodium", "sodium", {{.version = "0.5.0"}});

  State s = run();
  EXPECT_TRUE(log.has("[INFO] Another mod needs a different sodium than 0.6.0 - picking one that fits"));
  EXPECT_FALSE(log.has("[INFO] Another mod needs a different lithium than 1.0.0 - picking one that fits"));
  EXPECT_EQ(mods_files(), (Files{"needs.jar", "lithium-old.jar", file_name("sodium", 0)}));
  EXPECT_EQ(*s.installed.find("lithium"), "lithium-old.jar");
}

TEST_F(PerformanceModPass, AnotherGameVersionTakesOutEveryJarOfTheOldOne) {
  State s;
  // Differs from the row's 1.21.4, which makes every recorded jar one for the wrong version.
  s.game_version = "1.21.1";
  s.installed.put("sodium", "sodium-old.jar");
  s.installed.put("lithium", "lithium-old.jar");
  // A stored name that leads out of the mods folder. Its entry is dropped with the others, but the
  // file it points at must survive.
  s.installed.put("krypton", "../../../victim.jar");
  // Sodium and lithium also have installed entries and modernfix has none. Installed mods lose
  // their seen mark, so lithium can be fetched for the new version. Modernfix keeps its mark and
  // stays away, and sodium has no build on offer.
  s.seen = {"sodium", "lithium", "modernfix"};
  store(s);
  put_jar("sodium-old.jar", "sodium", "0.5.0");
  // The switched-off copy belongs to the old version as well and is removed with the enabled one.
  put_jar("sodium-old.jar.disabled", "sodium", "0.5.0");
  put_jar("lithium-old.jar", "lithium", "0.13.0");
  write_file(env.data_dir / "victim.jar", "keep");
  publish("lithium", "lithium", {{.version = "0.14.0"}});

  s = run();
  EXPECT_EQ(s.game_version, "1.21.4");
  EXPECT_EQ(mods_files(), Files{file_name("lithium", 0)}) << "a mod seen before gets a build for the new version";
  EXPECT_EQ(slugs(s.installed), std::vector<std::string>{"lithium"});
  EXPECT_EQ(s.seen.items(), std::vector<std::string>{"modernfix"});
  EXPECT_TRUE(fs::exists(env.data_dir / "victim.jar"));
}

TEST_F(PerformanceModPass, AModItCannotRunNextToTakesOutTheManagedJar) {
  publish("sodium", "sodium", {{.version = "0.6.0"}});
  publish("cull-fewer-leaves", "cull-fewer-leaves", {{.version = "1.0.0"}});
  put_jar("sodium.jar", "sodium", "0.6.0");

  // Switched off, the other mod does not count against the installed jar.
  installed_earlier({{"cull-fewer-leaves", "cfl.jar", "cull-fewer-leaves"}});
  put_jar("moreculling.jar.disabled", "moreculling", "1.0.0");
  run();
  EXPECT_TRUE(fs::exists(mods / "cfl.jar"));

  // Switching the other mod on is a plain rename, and the next pass has to notice it from the
  // folder alone.
  fs::rename(mods / "moreculling.jar.disabled", mods / "moreculling.jar");
  State s = run();
  EXPECT_FALSE(fs::exists(mods / "cfl.jar"));
  EXPECT_TRUE(log.has("[INFO] Removed cfl.jar - it can't run next to moreculling"));
  // With its jar gone and its entry kept, the mod looks like one the user deleted, so later passes
  // do not ask for it.
  EXPECT_EQ(*s.installed.find("cull-fewer-leaves"), "cfl.jar") << "the entry keeps it from coming back";
  EXPECT_EQ(version_requests("cull-fewer-leaves"), 0u);
}

TEST_F(PerformanceModPass, AProfileWithAConflictingModNeverGetsTheManagedOne) {
  put_jar("sodium.jar", "sodium", "0.6.0");
  // Switched off is enough to prevent a first installation, although it is not enough to remove a
  // jar that is already installed.
  put_jar("moreculling.jar.disabled", "moreculling", "1.0.0");
  publish("cull-fewer-leaves", "cull-fewer-leaves", {{.version = "1.0.0"}});
  State s = run();
  EXPECT_FALSE(s.installed.contains("cull-fewer-leaves"));
  EXPECT_EQ(version_requests("cull-fewer-leaves"), 0u);
}

TEST_F(PerformanceModPass, ARemovedModTakesTheManagedModsThatNeedItWithItInOnePass) {
  // Particle-core needs fzzy_config, which needs the Kotlin library. The dependent stands first in
  // the map, so a single walk in this order would pass it while fzzy_config is still there. The
  // removals have to continue until nothing more changes.
  installed_earlier({{"particle-core", "pc.jar", "particle_core"}, {"fzzy-config", "fz.jar", "fzzy_config"}});
  put_jar("kotlin.jar.disabled", "fabric-language-kotlin", "1.0.0");

  State s = run();
  EXPECT_TRUE(log.has("[INFO] Removed fz.jar - it needs fabric-language-kotlin, which isn't installed any more"));
  EXPECT_TRUE(log.has("[INFO] Removed pc.jar - it needs fzzy_config, which isn't installed any more"));
  EXPECT_EQ(mods_files(), Files{"kotlin.jar.disabled"});
  // Both entries go along with the jars, unlike after a conflict, so the mods can be installed
  // again once the library is back.
  EXPECT_TRUE(s.installed.empty());
}

TEST_F(PerformanceModPass, SwitchedOffPerformanceModsLeaveTheManagedModsAlone) {
  State s;
  s.enabled = false;
  // An old version would normally take sodium-old.jar out. With the switch off, the recorded
  // version and the jar both stay as they are.
  s.game_version = "1.21.1";
  s.installed.put("sodium", "sodium-old.jar");
  s.vulkan_mod_file = "vulkanmod.jar";
  s.vulkan_mod_game_version = "1.21.1";
  // One name for each outcome: back.jar exists only switched off and is renamed, gone.jar has no
  // file and is dropped silently, and both.jar is already enabled, so its switched-off copy stays
  // and nothing is overwritten.
  s.vulkan_parked = {"back.jar", "gone.jar", "both.jar"};
  s.distant_horizons = true;
  store(s);
  put_jar("sodium-old.jar", "sodium", "0.5.0");
  put_jar("vulkanmod.jar", "vulkanmod", "0.5.0");
  put_jar("back.jar.disabled", "back", "1");
  put_jar("both.jar", "both", "2");
  put_jar("both.jar.disabled", "both", "1");
  publish("sodium", "sodium", {{.version = "0.6.0"}});
  // Distant Horizons has its own switch and is installed although the performance mods are off.
  publish("distanthorizons", "distanthorizons", {{.version = "2.3.0"}});

  s = run();
  EXPECT_EQ(mods_files(),
            (Files{"sodium-old.jar", "back.jar", "both.jar", "both.jar.disabled", file_name("distanthorizons", 0)}));
  EXPECT_TRUE(log.has("[INFO] Removed vulkanmod.jar - Dori doesn't use VulkanMod any more"));
  EXPECT_TRUE(log.has("[INFO] Put back.jar back - it was set aside for VulkanMod"));
  EXPECT_EQ(log.count("[INFO] Put "), 1u);
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.game_version, "1.21.1");
  EXPECT_EQ(slugs(s.installed), std::vector<std::string>{"sodium"});
  EXPECT_FALSE(s.vulkan_mod_file);
  EXPECT_FALSE(s.vulkan_mod_game_version);
  EXPECT_TRUE(s.vulkan_parked.empty());
  EXPECT_EQ(s.distant_horizons_file, file_name("distanthorizons", 0));
  EXPECT_EQ(s.distant_horizons_game_version, "1.21.4");
  EXPECT_EQ(version_requests("sodium"), 0u);
}

TEST_F(PerformanceModPass, DistantHorizonsFollowsItsSwitchAndTheGameVersion) {
  publish("distanthorizons", "distanthorizons", {{.version = "2.3.0"}});
  const std::string fresh = file_name("distanthorizons", 0);
  struct Case {
    const char* name;
    bool on;
    std::optional<std::string> recorded_version;
    bool jar_present;
    std::optional<std::string> removed_line;
    // The file expected in both the state and the folder after the pass; empty means neither holds
    // one.
    std::optional<std::string> file_after;
  };
  // When the switch is off and the version differs too, the version is given as the reason. A
  // recorded jar that is missing while the switch is on is fetched again, unlike a missing
  // performance mod, whose absence counts as the user's choice.
  const std::vector<Case> cases = {
      {"switched off", false, "1.21.4", true, "Removed dh.jar - Distant Horizons switched off", std::nullopt},
      {"off and another version", false, "1.21.1", true, "Removed dh.jar - the profile now runs another version",
       std::nullopt},
      {"on and another version", true, "1.21.1", true, "Removed dh.jar - the profile now runs another version", fresh},
      {"on and in place", true, "1.21.4", true, std::nullopt, "dh.jar"},
      {"on and its jar gone", true, "1.21.4", false, std::nullopt, fresh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the stored state and the mods folder together, so each case starts from its own
    // record alone.
    fs::remove_all(env.data_dir);
    State s;
    s.distant_horizons = c.on;
    s.distant_horizons_file = "dh.jar";
    s.distant_horizons_game_version = c.recorded_version;
    store(s);
    if (c.jar_present) put_jar("dh.jar", "distanthorizons", "2.2.0");
    // A capture for each case, so the count of removal lines below does not include those of
    // earlier cases.
    dori::testsupport::LogCapture case_log;
    s = run();
    if (c.removed_line) {
      EXPECT_TRUE(case_log.has("[INFO] " + *c.removed_line));
    }
    EXPECT_EQ(case_log.count("[INFO] Removed "), c.removed_line ? 1u : 0u);
    EXPECT_EQ(s.distant_horizons_file, c.file_after);
    // File name and game version are set and cleared together; a version without a file would be
    // left over from a removed jar.
    EXPECT_EQ(s.distant_horizons_game_version, c.file_after ? std::optional<std::string>("1.21.4") : std::nullopt);
    EXPECT_EQ(mods_files(), c.file_after ? Files{*c.file_after} : Files{});
  }
}

TEST_F(PerformanceModPass, DistantHorizonsIsNotInstalledOverTheUsersOwnJar) {
  publish("distanthorizons", "distanthorizons", {{.version = "2.3.0"}});
  State s;
  s.distant_horizons = true;
  store(s);
  // Even switched off, the user's jar carries the id and blocks the install before the catalogue
  // is asked.
  put_jar("my-dh.jar.disabled", "distanthorizons", "2.0.0");
  s = run();
  EXPECT_FALSE(s.distant_horizons_file);
  EXPECT_EQ(version_requests("distanthorizons"), 0u);

  fs::remove(mods / "my-dh.jar.disabled");
  server.route("GET", "/v2/project/distanthorizons/version", Reply::json("[]"));
  run();
  EXPECT_TRUE(log.has("[INFO] No Distant Horizons build for 1.21.4 - launching without it"));
}

TEST_F(PerformanceModPass, ALegacyProfileUsesTheLegacyTable) {
  row.mc_version = "1.8.9";
  row.legacy = true;
  publish("pylon", "pylon", {{.version = "1.0.0", .game_versions = {"1.8.9"}, .loader = "ornithe"}});
  // Offered for 1.8.9 as well, so its absence is due to the choice of table and not to a missing
  // build.
  publish("sodium", "sodium", {{.version = "0.6.0", .game_versions = {"1.8.9"}}});
  State s = run();
  EXPECT_EQ(slugs(s.installed), std::vector<std::string>{"pylon"});
  EXPECT_EQ(version_requests("sodium"), 0u);
  // A legacy entry with no builds is still asked for, which shows that the pass goes through the
  // legacy table.
  EXPECT_EQ(version_requests("argentum-extras"), 1u);
}

TEST_F(PerformanceModPass, RetiredEntriesGoUnlessAnotherModNeedsThem) {
  installed_earlier({{"modmenu", "modmenu.jar", "modmenu"}, {"placeholder-api", "pa.jar", "placeholder-api"}});
  // A retired mod's switched-off copy goes with the enabled one, and the exact listing below would
  // show it if it stayed.
  put_jar("pa.jar.disabled", "placeholder-api", "1.0.0");
  // Any version of modmenu satisfies this, and the dependency alone keeps the retired jar and its
  // entry.
  put_jar("user.jar", "user-mod", "1.0.0", {{"depends", {{"modmenu", "*"}}}});
  State s = run();
  EXPECT_EQ(mods_files(), (Files{"modmenu.jar", "user.jar"}));
  EXPECT_TRUE(log.has("[INFO] Removed pa.jar - Dori's Mods page does what it did"));
  EXPECT_EQ(slugs(s.installed), std::vector<std::string>{"modmenu"});
}

TEST_F(PerformanceModPass, ZozidiGetsTheDefaultConfigOnlyWhereThereIsNone) {
  write_file(env.resources_dir / "modconfig/zozidi.json", R"({"default": true})");
  publish("zozidi", "zozidi", {{.version = "1.0.0"}});
  const fs::path config = mods.parent_path() / "config/zozidi.json";
  run();
  EXPECT_EQ(read_file(config), R"({"default": true})");

  // Removing the folder but not the state would look like the user deleting the mod, and it would
  // not be installed again. With both gone the profile is fresh, and the existing config is the
  // one difference from the first run.
  fs::remove_all(mods);
  fs::remove_all(env.data_dir / "instances/p1/dori-performance-mods.json");
  write_file(config, "mine");
  run();
  EXPECT_TRUE(fs::exists(mods / file_name("zozidi", 0)));
  EXPECT_EQ(read_file(config), "mine");
}

TEST_F(PerformanceModPass, AFailureThatEndsThePassChangesNothingStored) {
  // The empty id keeps put_jar from creating the mods folder, which leaves its path free for the
  // plain file written below.
  installed_earlier({{"sodium", "sodium.jar", ""}});
  const std::string before = read_file(PerformanceMods::path(env.data_dir, "p1"));
  write_file(mods, "a file where the mods folder should be");

  EXPECT_FALSE(mods::tidy_profile_mods(env, "p1", mods, row));
  // Reaches the same failure as the call before it, but turns it into one warning so that the
  // launch can go on.
  mods::apply_performance_mods(env, "p1", mods, row);
  EXPECT_EQ(log.count("[WARN] Performance mod install failed - launching without changes: "), 1u);
  EXPECT_EQ(read_file(PerformanceMods::path(env.data_dir, "p1")), before);
}

TEST_F(PerformanceModPass, AnUnreachableCatalogueSkipsEachModAndTheStartGoesOn) {
  auto e = dori_core::endpoints::current();
  // Port 1 on the loopback address is expected to have no listener, so requests fail at the
  // connection and not with an HTTP status.
  e.modrinth_api = "http://127.0.0.1:1";
  dori_core::endpoints::install(e);
  State s = run();
  // One entry less than the table, because windows-priority-boost is left out before any request.
  // The failures stay with the single mods: the pass still finishes and saves the game version.
  EXPECT_EQ(log.count("[WARN] Skipping performance mod "), mods::PERFORMANCE_MODS.size() - 1);
  EXPECT_EQ(log.count("[WARN] Skipping performance mod sodium for 1.21.4: Couldn't contact Modrinth"), 1u);
  EXPECT_TRUE(s.installed.empty());
  EXPECT_EQ(s.game_version, "1.21.4");
  EXPECT_TRUE(fs::exists(PerformanceMods::path(env.data_dir, "p1")));
}

TEST_F(PerformanceModPass, APassThatChangesNothingLeavesTheStateFileAlone) {
  installed_earlier({{"sodium", "sodium.jar", "sodium"}});
  // The first run settles the state, including the seen list, so the second has nothing left to
  // change.
  run();
  const std::string before = read_file(PerformanceMods::path(env.data_dir, "p1"));
  // Watches for renames during the second run. Comparing the text alone would miss a save that
  // writes the same bytes again.
  record_test::RenameSpy spy;
  run();
  EXPECT_TRUE(spy.sources().empty());
  EXPECT_EQ(read_file(PerformanceMods::path(env.data_dir, "p1")), before);
}

TEST_F(PerformanceModPass, ADamagedStateFileIsReportedOnceAndReplaced) {
  std::size_t damaged = 0;
  // Three kinds of damage: a value of the wrong type, JSON that ends too early, and a null inside
  // a list. Each makes the whole file count as unreadable, and no part of it is kept.
  for (const char* text : {R"({"enabled": "yes"})", "{", R"({"seen": [null]})"}) {
    write_file(PerformanceMods::path(env.data_dir, "p1"), text);
    // The log is shared by all rounds, so the expected count grows by one each time. The pass has
    // replaced the file before run loads it, so that second read adds no warning.
    ++damaged;
    State s = run();  // reads the file once more itself, after the pass
    EXPECT_EQ(log.count("[WARN] Couldn't read dori-performance-mods.json - starting fresh: "), damaged) << text;
    EXPECT_TRUE(s.enabled) << text;
    EXPECT_EQ(s.game_version, "1.21.4") << text;
    EXPECT_NE(read_file(PerformanceMods::path(env.data_dir, "p1")), text);
  }
}

TEST_F(PerformanceModPass, SwitchesChangedWhileThePassRunsAreKept) {
  // The handler runs while the pass waits for the sodium listing, which puts this save between the
  // pass's own load and save.
  server.route("GET", "/v2/project/sodium/version", [&](const dori::testsupport::RecordedRequest&) {
    State changed;  // the settings page saves both switches meanwhile
    changed.enabled = false;
    changed.distant_horizons = true;
    // The saved state sets no game version, so the 1.21.4 found afterwards comes from the pass.
    // Its save has to take the two switches from disk and add its own results, not write back the
    // state it loaded at the start.
    PerformanceMods::save(env.data_dir, "p1", changed);
    return Reply::json("[]");
  });
  State s = run();
  EXPECT_FALSE(s.enabled);
  EXPECT_TRUE(s.distant_horizons);
  EXPECT_EQ(s.game_version, "1.21.4") << "the pass's own results are saved too";
}

}  // namespace
