/*
 * Runs the checks of a profile's mods folder against small jars made on the spot, and compares the
 * issues with their texts and fixes. Each test adds jars or edits the profile, takes an inventory
 * and passes it to checks::mod_files. The order of the issues is part of what is tested, and so is
 * the order of the fixes in each issue. The last test covers the two helpers for requirement texts
 * and platform ids, which need no profile.
 */
#include "dori/doctor/checks/mod_files.hpp"

#include <gtest/gtest.h>

#include "doctor_fixture.hpp"

namespace {

namespace action = dori_doctor::action;
namespace checks = dori_doctor::checks;
using doctor_test::DoctorTest;
using doctor_test::find_issue;
using doctor_test::ids_of;
using doctor_test::Json;
using doctor_test::labels_of;
using doctor_test::meta;
using dori_doctor::Action;
using dori_doctor::diagnosis::Issue;
using dori_doctor::diagnosis::Severity;

// Offers the check on a fresh inventory, or on one whose fields a test has set by hand, such as
// the loader version.
class ModFilesTest : public DoctorTest {
 protected:
  std::vector<Issue> check() { return checks::mod_files(context, take()); }
  std::vector<Issue> check(const dori_doctor::Inventory& inv) { return checks::mod_files(context, inv); }
};

// Sorts files by what they contain and not by their ending. The jars are added with quilt before
// plain but reported the other way round, because issues here follow the file names.
TEST_F(ModFilesTest, FileKindsOfTurnedOnFiles) {
  std::filesystem::create_directories(mods_dir());
  // The first four bytes are the signature of a zip file, with no archive behind them. A check
  // that looked at the signature alone would take this for a readable jar.
  dori::testsupport::write_file(mods_dir() / "damaged.jar", "PK\x03\x04 cut off");
  // The same bytes in a file that is turned off. The game doesn't load it, so it must not appear
  // in the list.
  dori::testsupport::write_file(mods_dir() / "damaged-off.jar.disabled", "PK\x03\x04 cut off");
  add_jar("forge.jar", {{"META-INF/mods.toml", "modLoader=\"javafml\""}});
  add_jar("neo.jar", {{"META-INF/neoforge.mods.toml", "modLoader=\"javafml\""}});
  add_jar("quilt.jar", {{"quilt.mod.json", "{}"}});
  add_jar("plain.jar", {{"readme.txt", "hi"}});
  const auto issues = check();
  EXPECT_EQ(ids_of(issues),
            (std::vector<std::string>{"broken:damaged.jar", "wrong-loader:forge.jar", "wrong-loader:neo.jar",
                                      "not-a-mod:plain.jar", "wrong-loader:quilt.jar"}));
  const Issue& broken = issues[0];
  EXPECT_EQ(broken.title, "damaged.jar is damaged");
  EXPECT_EQ(broken.explanation,
            "It isn't a readable mod file (a download that broke off, most likely). The game can't start with it.");
  EXPECT_EQ(broken.fixes[0].label, "Remove it");
  EXPECT_EQ(broken.fixes[0].detail, "Moved to the profile's backups");
  EXPECT_EQ(broken.fixes[0].actions, (std::vector<Action>{action::Remove{mods_dir() / "damaged.jar", "damaged.jar"}}));
  EXPECT_EQ(issues[1].title, "forge.jar is a Forge mod");
  EXPECT_EQ(labels_of(issues[1].fixes), (std::vector<std::string>{"Turn it off", "Remove it"}));
  EXPECT_EQ(issues[2].title, "neo.jar is a NeoForge mod");
  EXPECT_EQ(issues[3].title, "plain.jar isn't a Fabric mod");
  // A jar without metadata of any loader is only worth a tip.
  EXPECT_EQ(issues[3].severity, Severity::Tip);
  EXPECT_EQ(issues[4].title, "quilt.jar only works on Quilt");
  EXPECT_EQ(issues[4].explanation, "Dori profiles run Fabric. This mod needs Quilt and stops the game from starting.");
}

// Versions are compared by number: 1.10 is newer than 1.2, though as plain text it would sort
// before it. The newest copy leads the fixes and also gives the issue its name, Lib New.
TEST_F(ModFilesTest, DuplicatesNewestFirst) {
  add_mod("lib-a.jar", meta("lib", "1.2", {{"name", "Lib Old"}}));
  add_mod("lib-b.jar", meta("lib", "1.10", {{"name", "Lib New"}}));
  // This copy has neither version nor name. It ranks behind the others and is shown as vnull.
  add_mod("lib-c.jar", Json{{"schemaVersion", 1}, {"id", "lib"}});
  // Two copies of fabric-api raise no issue, while two of fabric-language-kotlin do. The exemption
  // is for platform ids and not for everything whose id starts with fabric.
  add_mod("fapi-1.jar", meta("fabric-api", "1"));
  add_mod("fapi-2.jar", meta("fabric-api", "2"));
  add_mod("flk-1.jar", meta("fabric-language-kotlin", "1"));
  add_mod("flk-2.jar", meta("fabric-language-kotlin", "2"));
  const auto issues = check();
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"duplicate:fabric-language-kotlin", "duplicate:lib"}));
  const Issue& lib = issues[1];
  EXPECT_EQ(lib.title, "Lib New is installed 3 times");
  EXPECT_EQ(lib.explanation, "Two copies of one mod stop the game from starting. Keep one.");
  EXPECT_EQ(labels_of(lib.fixes), (std::vector<std::string>{"Keep the newest (v1.10)", "Keep v1.2", "Keep vnull"}));
  EXPECT_EQ(lib.fixes[0].detail, "The other copies are turned off");
  // Keeping one copy means turning off all the others. The actions name the files and not the
  // mods, since the copies may share one mod name.
  EXPECT_EQ(lib.fixes[0].actions, (std::vector<Action>{action::Disable{mods_dir() / "lib-a.jar", "lib-a.jar"},
                                                       action::Disable{mods_dir() / "lib-c.jar", "lib-c.jar"}}));
}

// A dependency that lies in the folder turned off gets a fix that turns it on. One that isn't
// there gets an install. fabric-api is missing here as well but isn't reported, because it counts
// as part of the platform.
TEST_F(ModFilesTest, DependenciesTurnedOffOrMissing) {
  add_mod("addon.jar", meta("addon", "1.0", {{"name", "Addon"}, {"depends", {{"lib-a", "*"}, {"lib-b", ">=2"}}}}));
  add_mod("user.jar", meta("user", "1.0", {{"depends", {{"sodium", "*"}, {"legacy-lib", "*"}, {"fabric-api", "*"}}}}));
  add_mod("sodium.jar.disabled", meta("sodium", "0.6.0", {{"name", "Sodium"}}));
  // Set before the inventory is taken. On 1.8.9 the turned-off 1.0+legacy build below doesn't
  // count as a usable copy, so legacy-lib is reported as missing and not as turned off.
  profile.mc_version = "1.8.9";
  add_mod("legacy-lib.jar.disabled", meta("legacy-lib", "1.0+legacy"));
  const auto issues = check();
  // Java's hash order of the depends table puts lib-b before lib-a.
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"dep-missing:addon:lib-b", "dep-missing:addon:lib-a",
                                                      "dep-disabled:user:sodium", "dep-missing:user:legacy-lib"}));
  const Issue& missing = issues[0];
  // The missing mod has no metadata to read a name from, so the name is made from its id.
  EXPECT_EQ(missing.title, "Addon needs LIB B, which isn't installed");  // "lib" is written in capitals
  EXPECT_EQ(missing.explanation, "Without it the game can't start.");
  EXPECT_EQ(missing.fixes[0].label, "Install LIB B");
  EXPECT_EQ(missing.fixes[0].detail, "From Modrinth, the version for 1.8.9");
  // The requirement goes along with the install, so that a version is fetched that the addon
  // accepts.
  EXPECT_EQ(missing.fixes[0].actions, (std::vector<Action>{action::Install{"lib-b", "LIB B", "lib-b", ">=2"}}));
  // lib-a was asked for with "*", which any version meets, so no version is passed on.
  EXPECT_EQ(std::get<action::Install>(issues[1].fixes[0].actions[0]).version, std::nullopt);
  // Turning the dependency on comes first, and giving up the mod that needs it is the way out.
  EXPECT_EQ(labels_of(issues[2].fixes), (std::vector<std::string>{"Turn Sodium on", "Turn user off"}));
  EXPECT_EQ(issues[2].title, "user needs Sodium, which is turned off");
  EXPECT_EQ(issues[2].fixes[0].detail, std::nullopt);
}

// Each mod fails one kind of requirement on a profile with Minecraft 1.21.4, Java 21 and Fabric
// Loader 0.14.21. The player sees readable forms of the ranges: ~1.20.1 reads 1.20.1, and >=25
// reads "25 or newer".
TEST_F(ModFilesTest, VersionRequirements) {
  add_mod("a.jar", meta("a", "1.0", {{"name", "Alpha"}, {"depends", {{"minecraft", "~1.20.1"}}}}));
  add_mod("b.jar", meta("b", "1.0", {{"depends", {{"java", ">=25"}}}}));
  // The range has a lower end, so the check can name a loader version that fits, 0.15.0.
  add_mod("c.jar", meta("c", "1.0", {{"depends", {{"fabricloader", ">=0.15.0 <0.16"}}}}));
  // 0.14.21 is above 0.14. With only an upper end there is no version to name, so the fixes for d
  // offer no other loader.
  add_mod("d.jar", meta("d", "1.0", {{"depends", {{"fabricloader", "<0.14"}}}}));
  add_mod("e.jar", meta("e", "1.0", {{"depends", {{"lib", ">=2.0"}}}}));
  add_mod("lib.jar", meta("lib", "1.0", {{"name", "Lib"}}));
  // Walking stops at the unbuilt requirement: lib-a comes after it.
  add_mod("u.jar",
          meta("u", "1.0",
               {{"depends", {{"lib-a", "*"}, {"fabricloader", "${loader_version}"}}}, {"breaks", {{"lib", "*"}}}}));
  auto inv = take();
  // Set by hand after taking the inventory, so the result doesn't depend on the loader the fixture
  // comes with.
  inv.fabric_loader = "0.14.21";
  const auto issues = check(inv);
  // u is still checked for breaks after its dependencies were given up, which is why breaks:u:lib
  // follows unbuilt:u.
  ASSERT_EQ(ids_of(issues),
            (std::vector<std::string>{"wrong-mc:a", "wrong-java:b", "wrong-loader-version:c", "wrong-loader-version:d",
                                      "dep-version:e:lib", "unbuilt:u", "breaks:u:lib"}));
  EXPECT_EQ(issues[0].title, "Alpha is made for Minecraft 1.20.1");
  EXPECT_EQ(issues[0].explanation, "This profile is Minecraft 1.21.4 - this version of Alpha won't start on it.");
  EXPECT_EQ(issues[0].fixes[0].detail, "Switches to its version for 1.21.4 (or turns it off if there's none yet)");
  // No other Minecraft version is offered, so if there is no fitting release the mod has to be
  // turned off.
  EXPECT_TRUE(std::get<action::Update>(issues[0].fixes[0].actions[0]).disable_if_none);
  EXPECT_EQ(issues[1].title, "b needs Java 25 or newer");
  EXPECT_EQ(issues[1].explanation, "Minecraft 1.21.4 runs on Java 21.");
  EXPECT_EQ(labels_of(issues[2].fixes),
            (std::vector<std::string>{"Use Fabric Loader 0.15.0", "Update c", "Turn c off"}));
  EXPECT_EQ(issues[2].fixes[0].detail, "Instead of 0.14.21 - only for this profile");
  // c can also be helped by another loader, so an update that finds nothing leaves it on. For d,
  // which lacks that way out, the flag is set.
  EXPECT_FALSE(std::get<action::Update>(issues[2].fixes[1].actions[0]).disable_if_none);
  EXPECT_EQ(issues[2].explanation,
            "This profile runs Fabric Loader 0.14.21 - this version of the mod expects another one.");
  EXPECT_EQ(labels_of(issues[3].fixes), (std::vector<std::string>{"Update d", "Turn d off"}));
  EXPECT_TRUE(std::get<action::Update>(issues[3].fixes[0].actions[0]).disable_if_none);
  EXPECT_EQ(issues[4].title, "e needs Lib 2.0 or newer");
  EXPECT_EQ(issues[4].explanation, "You have Lib 1.0. The game won't start until they fit together.");
  // The dependency is updated first, since e asks for something newer than Lib 1.0. Updating or
  // turning off e comes after that.
  EXPECT_EQ(labels_of(issues[4].fixes), (std::vector<std::string>{"Update Lib", "Update e", "Turn e off"}));
  EXPECT_EQ(issues[4].fixes[0].detail, "Gets the newest Lib for 1.21.4");
  EXPECT_EQ(issues[4].fixes[0].actions,
            (std::vector<Action>{action::Update{mods_dir() / "lib.jar", "Lib", "lib", std::nullopt, false}}));
  EXPECT_EQ(issues[5].title, "u was built wrong");
}

// A server mod is still checked for its dependencies, so srv gets a second issue for ghost. For
// the Legacy Fabric build the search ends with the loader issue: its ghost is missing too but
// isn't mentioned.
TEST_F(ModFilesTest, ServerOnlyAndLegacyBuilds) {
  add_mod("srv.jar", meta("srv", "1.0", {{"environment", "server"}, {"depends", {{"ghost", "*"}}}}));
  add_mod("old.jar", meta("old", "1.0", {{"depends", {{"legacyfabric", "*"}, {"ghost", "*"}}}}));
  const auto issues = check();
  ASSERT_EQ(ids_of(issues),
            (std::vector<std::string>{"wrong-loader:old.jar", "server-only:srv", "dep-missing:srv:ghost"}));
  EXPECT_EQ(issues[0].explanation,
            "This is its Legacy Fabric build - it doesn't work on Fabric and stops the game from starting.");
  EXPECT_EQ(issues[1].severity, Severity::Problem);
  EXPECT_EQ(issues[1].title, "srv only works on servers");
  // On 1.9.4 the profile runs Ornithe and not Fabric, and the text has to name the loader in use.
  profile.mc_version = "1.9.4";
  // The list is a temporary, so the issue found in it is read within the same statement.
  EXPECT_EQ(find_issue(check(), "wrong-loader:old.jar")->explanation,
            "This is its Legacy Fabric build - it doesn't work on Ornithe and stops the game from starting.");
}

// breaks stops the game, conflicts is a milder warning. A mod is only reported when its installed
// version falls in the range: Beta 1.1 is below 1.2, and Gamma is hit by "*".
TEST_F(ModFilesTest, BreaksAndConflicts) {
  add_mod("a.jar", meta("a", "1.0", {{"name", "Alpha"}, {"breaks", {{"b", "<1.2"}, {"c", "*"}, {"star", "*"}}}}));
  add_mod("b.jar", meta("b", "1.1", {{"name", "Beta"}}));
  // A requirement may be a list of versions. Alpha 1.0 matches its one entry.
  add_mod("c.jar", meta("c", "3.0", {{"name", "Gamma"}, {"conflicts", {{"a", Json::array({"1.0"})}}}}));
  // A mod whose own version is the text "*". It must not be reported, although Alpha breaks with
  // "*" of it.
  add_mod("s.jar", meta("star", "*"));
  const auto issues = check();
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"breaks:a:b", "breaks:a:c", "conflicts:c:a"}));
  const Issue& fixed = issues[0];
  EXPECT_EQ(fixed.title, "Alpha doesn't work with Beta");
  // The range is turned around for the reader: breaking below 1.2 means that 1.2 or newer is
  // needed.
  EXPECT_EQ(fixed.explanation, "Alpha needs Beta 1.2 or newer - you have 1.1.");
  EXPECT_EQ(labels_of(fixed.fixes), (std::vector<std::string>{"Update Beta", "Turn Alpha off", "Turn Beta off"}));
  EXPECT_EQ(fixed.fixes[0].detail, "To 1.2 or newer - then both work");
  // The update carries the turned range >=1.2, so it can't end on another version that Alpha
  // breaks with.
  EXPECT_EQ(fixed.fixes[0].actions,
            (std::vector<Action>{action::Update{mods_dir() / "b.jar", "Beta", "b", ">=1.2", false}}));
  EXPECT_EQ(issues[1].explanation, "Its author says the game breaks with both installed. Keep one.");
  // With "*" no update of Gamma would help, so what is left is to turn one of the two off.
  EXPECT_EQ(labels_of(issues[1].fixes), (std::vector<std::string>{"Turn Alpha off", "Turn Gamma off"}));
  EXPECT_EQ(issues[2].title, "Gamma doesn't work with Alpha 1.0");
  EXPECT_EQ(issues[2].severity, Severity::Problem);
  EXPECT_EQ(issues[2].explanation, "Its author says they clash - expect bugs with both.");
}

// The mod that fewer others depend on is offered first, because turning it off does less harm. The
// jars add up over the test, and each check sees all those added before it.
TEST_F(ModFilesTest, TurnOffOrderFollowsDependants) {
  add_mod("a.jar", meta("a", "1.0", {{"breaks", {{"b", "*"}}}}));
  add_mod("b.jar", meta("b", "1.0"));
  // Nothing depends on either mod yet, so this is a tie at zero and a, which declares the break,
  // comes first.
  EXPECT_EQ(labels_of(find_issue(check(), "breaks:a:b")->fixes),
            (std::vector<std::string>{"Turn a off", "Turn b off"}));
  // One mod needs each: a tie keeps this mod first.
  add_mod("u1.jar", meta("u1", "1", {{"depends", {{"b", "*"}}}}));
  add_mod("u2.jar", meta("u2", "1", {{"depends", {{"a", "*"}}}}));
  EXPECT_EQ(labels_of(find_issue(check(), "breaks:a:b")->fixes),
            (std::vector<std::string>{"Turn a off", "Turn b off"}));
  // Fewer mods need b: it goes first.
  add_mod("u3.jar", meta("u3", "1", {{"depends", {{"a", "*"}}}}));
  // u2 and u3 need a, only u1 needs b: two against one.
  EXPECT_EQ(labels_of(find_issue(check(), "breaks:a:b")->fixes),
            (std::vector<std::string>{"Turn b off", "Turn a off"}));
}

// Rules that work with ids can't be applied without one. The missing ghost and the server
// environment stay unreported, and the two jars aren't taken for copies of each other.
TEST_F(ModFilesTest, ModsWithoutIdOnlyGetFileChecks) {
  add_mod("anon.jar", Json{{"schemaVersion", 1}, {"depends", {{"ghost", "*"}}}, {"environment", "server"}});
  add_mod("anon2.jar", Json{{"schemaVersion", 1}});
  EXPECT_TRUE(check().empty());
}

// Requirements come from mod files and can be any JSON. ">=" turns into words, "~" and "^" are
// dropped, and "<" stays as it is. Lists are joined with commas, and numbers and objects give text
// too and no error.
TEST(RequirementText, ShownForms) {
  struct Case {
    Json requirement;
    std::string text;
  } cases[] = {{">=1.2", "1.2 or newer"},
               {"~1.20.1", "1.20.1"},
               {"^2", "2"},
               {Json::array({"1.20", "1.20.1"}), "1.20,1.20.1"},
               {" <1.2 ", "<1.2"},
               {7, "7"},
               {Json::object({{"a", "b"}}), "{a:b}"}};
  // The requirement is printed on failure to show which row it was.
  for (const Case& c : cases) EXPECT_EQ(checks::requirement_text(c.requirement), c.text) << c.requirement.dump();
  EXPECT_TRUE(checks::is_platform_id("fabric-api"));
  EXPECT_TRUE(checks::is_platform_id("veru-rozoze"));
  // The Kotlin library is a mod like others, so it can be reported as a duplicate.
  EXPECT_FALSE(checks::is_platform_id("fabric-language-kotlin"));
  // Upper and lower case matter in ids.
  EXPECT_FALSE(checks::is_platform_id("Fabric"));
}

}  // namespace
