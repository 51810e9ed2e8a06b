/*
 * Runs the switch parser and the single-mod install step against a real mods folder and a loopback
 * catalogue. A test writes the switch file, lays out jars, publishes builds and calls apply, which
 * returns a new record only when the stored one has to change; an empty optional leaves the old
 * record standing. Folder contents, log lines and request counts then show what the call did. No
 * record is kept between calls: each one works from the jar name and game version the test passes
 * in.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dori/core/mods/performance_mods.hpp"
#include "performance_mods_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::write_file;
using mods::RecordedJar;
using perfmods_test::Reply;

// Taken by position, so the tests rely on the first table entry being the one switched by the key
// c2me and served under the slug c2me-fabric.
const mods::ExperimentalMod& kC2me = mods::EXPERIMENTAL_MODS[0];

TEST(ExperimentalModSwitch, OnlyTheExactKeyWithTrueInAnyCaseSwitchesOn) {
  struct Case {
    const char* text;
    bool on;
  };
  // The key must match exactly while the value ignores case. Blanks and a carriage return around
  // either are dropped, but a blank inside the value is not, so "t rue" stays off. An earlier
  // false line does not end the search: false followed by tRuE gives on.
  const Case cases[] = {
      {"c2me=true", true},
      {"  c2me = TRUE  \r\n", true},
      {"# comment\nother=true\nc2me=True", true},
      {"c2me=false\nc2me=tRuE\n", true},
      {"c2me=yes", false},
      {"C2ME=true", false},
      {"c2me", false},
      {"c2me=true!", false},
      {"c2me=t rue", false},
      {"c2me-fabric=true", false},
      {"alternate-current=true", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mods::switched_on(c.text, "c2me"), c.on) << c.text;
  EXPECT_TRUE(mods::switched_on("alternate-current=true", "alternate-current"));
}

class ExperimentalMods : public perfmods_test::PerfModsTest {
 protected:
  void switch_c2me(const std::string& value) {
    write_file(env.data_dir / "instances/p1/config/dado-divovu/experimental-mods.properties", "c2me=" + value + "\n");
  }
  // Failures inside the step do not surface here; they come back as an empty optional and a logged
  // warning, just like "nothing to change" but with a line in the log.
  std::optional<RecordedJar> apply(const RecordedJar& recorded) {
    return mods::apply_experimental_mod(env, "p1", kC2me, mods, row, recorded);
  }
};

TEST_F(ExperimentalMods, ANewGameVersionReplacesTheRecordedJar) {
  switch_c2me("true");
  put_jar("c2me-old.jar", "c2me", "0.2.0");
  // The switched-off twin has to go as well, or the exact folder listing below would still contain
  // it.
  put_jar("c2me-old.jar.disabled", "c2me", "0.2.0");
  publish("c2me-fabric", "c2me", {{.version = "0.3.0"}});
  // The record says 1.21.1 while the fixture's row runs 1.21.4, so the jar is replaced although it
  // is still in place.
  const auto result = apply({"c2me-old.jar", "1.21.1"});
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (RecordedJar{file_name("c2me-fabric", 0), "1.21.4"}));
  EXPECT_EQ(mods_files(), dori::testsupport::Files{file_name("c2me-fabric", 0)});
  EXPECT_TRUE(log.has("[INFO] Removed c2me-old.jar - the profile now runs another version"));
}

TEST_F(ExperimentalMods, SwitchedOffRemovesTheJarAndClearsTheRecord) {
  switch_c2me("false");
  put_jar("c2me.jar", "c2me", "0.3.0");
  // The second record has no game version. The version check comes before the switch check, so its
  // log line names another version even though the switch is off too.
  for (const RecordedJar& recorded : {RecordedJar{"c2me.jar", "1.21.4"}, RecordedJar{"c2me.jar", std::nullopt}}) {
    put_jar("c2me.jar", "c2me", "0.3.0");
    const auto result = apply(recorded);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, RecordedJar{});
    EXPECT_TRUE(mods_files().empty());
  }
  EXPECT_TRUE(log.has("[INFO] Removed c2me.jar - C2ME switched off in game"));
  EXPECT_TRUE(log.has("[INFO] Removed c2me.jar - the profile now runs another version"))
      << "no recorded version counts as another version";
  EXPECT_EQ(server.requests().size(), 0u);

  EXPECT_FALSE(apply({})) << "off with nothing recorded changes nothing";
  fs::remove_all(env.data_dir / "instances/p1/config");
  EXPECT_FALSE(apply({})) << "a missing switch file means off";
}

TEST_F(ExperimentalMods, AJarWithItsIdInTheFolderIsNeverInstalledOver) {
  switch_c2me("true");
  publish("c2me-fabric", "c2me", {{.version = "0.3.0"}});
  // The record passed in is empty, so a jar with this id belongs to the user. The switched-off
  // form counts the same, otherwise turning a mod off would bring a second copy.
  for (const char* name : {"mine.jar", "mine.jar.disabled"}) {
    fs::remove_all(mods);
    put_jar(name, "c2me", "0.1.0");
    EXPECT_FALSE(apply({})) << name;
    EXPECT_EQ(mods_files(), dori::testsupport::Files{name});
  }
  EXPECT_EQ(downloads("c2me-fabric", 0), 0u);
}

TEST_F(ExperimentalMods, AMissingJarForTheCurrentVersionIsLookedForAgain) {
  switch_c2me("true");
  // The build lists 1.21.1 alone, which leaves no candidate for 1.21.4.
  publish("c2me-fabric", "c2me", {{.version = "0.3.0", .game_versions = {"1.21.1"}}});
  EXPECT_FALSE(apply({"gone.jar", "1.21.4"})) << "no build: the old record stays";
  EXPECT_TRUE(log.has("[INFO] No C2ME build for 1.21.4 - launching without it"));

  put_jar("present.jar", "other", "1.0.0");
  EXPECT_FALSE(apply({"present.jar", "1.21.4"})) << "its jar is there: nothing to do";

  // The new listing replaces the route set above, so the same stale record now leads to an
  // install.
  publish("c2me-fabric", "c2me", {{.version = "0.3.0"}});
  const auto result = apply({"gone.jar", "1.21.4"});
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (RecordedJar{file_name("c2me-fabric", 0), "1.21.4"}));
}

// A link or FIFO the game put in the recorded jar's place is no jar: a
// build is looked for again, and what the link names stays as it was.
TEST_F(ExperimentalMods, ALinkOrFifoInTheRecordedPlaceIsNoJar) {
  switch_c2me("true");
  publish("c2me-fabric", "c2me", {{.version = "0.3.0"}});
  fs::create_directories(mods);
  write_file(env.data_dir / "outside.jar", "keep");
  fs::create_symlink(env.data_dir / "outside.jar", mods / "linked.jar");
  // Opening a FIFO for reading blocks until a writer appears, so a check that tried to read this
  // entry would hang the test.
  ASSERT_EQ(::mkfifo((mods / "fifo.jar").c_str(), 0600), 0);
  for (const char* name : {"linked.jar", "fifo.jar"}) {
    const auto result = apply({name, "1.21.4"});
    ASSERT_TRUE(result) << name;
    EXPECT_EQ(*result, (RecordedJar{file_name("c2me-fabric", 0), "1.21.4"})) << name;
    fs::remove(mods / file_name("c2me-fabric", 0));  // the next case finds no build in the folder
  }
  EXPECT_EQ(dori::testsupport::read_file(env.data_dir / "outside.jar"), "keep");
}

TEST_F(ExperimentalMods, FailuresAreLoggedAndTheRecordKept) {
  switch_c2me("true");
  server.route("GET", "/v2/project/c2me-fabric/version", Reply::json("[]", 404));
  EXPECT_FALSE(apply({}));
  EXPECT_EQ(log.count("[WARN] Couldn't set up C2ME - launching without changes: "), 1u);

  // The mods folder cannot be made: a file stands where it should be.
  fs::remove_all(mods);
  write_file(mods, "not a folder");
  // The listing still answers 404 here as well, and both calls end in the same warning, which
  // brings the count from one to two.
  EXPECT_FALSE(apply({}));
  EXPECT_EQ(log.count("[WARN] Couldn't set up C2ME - launching without changes: "), 2u);
}

TEST_F(ExperimentalMods, RecordedNamesNeverReachOutsideTheModsFolder) {
  switch_c2me("false");
  write_file(env.data_dir / "victim.jar", "keep");
  // The parent steps lead out of the mods folder to the data folder. The record is cleared all the
  // same, so an unusable name is not tried again at the next start.
  const auto result = apply({"../../../victim.jar", "1.21.4"});
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, RecordedJar{});
  EXPECT_TRUE(fs::exists(env.data_dir / "victim.jar"));
}

}  // namespace
