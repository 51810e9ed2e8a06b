/*
 * Exercises the record of downloaded jars in cache.properties, the listing of client jars in a
 * folder and the replacement of stale jars in saved profiles, on real files in temporary folders.
 * The cache tests write entries through a service made from the fixture's environment and parse
 * the file back. The profile tests first lay out profiles, built-in jars and server routes, then
 * make a single call and judge it by the files and the launcher log. That order matters, since the
 * calls take their input from the disk and the loopback server.
 */
#include "dori/system/game_jars/game_jars.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/system/properties.hpp"
#include "fixture.hpp"
#include "scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
namespace gj = dori_system::game_jars;
namespace us = dori_system::update_service;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_system::testing::JarWorld;
using dori_system::testing::ScopedEnv;

// The id and the update time are the part that ends up in the assets key: id 5 with time 1000
// reads back as "5:1000". The name stays the same whichever Minecraft version an entry is for.
us::Asset listed(std::int64_t id, std::int64_t updated) {
  us::Asset a;
  a.name = "dado-divovu-2.4.0+1.21.1.jar";
  a.id = id;
  a.updated_at = updated;
  return a;
}

// Only text closed by a line end counts, so "a\nb" gives just "a". A size check on the result
// therefore also proves that the last line of the file is terminated.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

class CacheProperties : public JarWorld {
 protected:
  fs::path file() const { return gj::cache_dir(env_) / "cache.properties"; }
};

TEST_F(CacheProperties, SortedEscapedAndReadBack) {
  const auto source = service();
  // The third argument sets the version key, and nullopt in the later writes leaves the stored one
  // alone. The last argument decides whether the entry's jar key gets a .launcher companion.
  ASSERT_TRUE(gj::write_cache_properties(*source, {{"1.21.1", "2.4.0", listed(5, 1000)}}, "2.4.0", false).ok());
  const auto lines = lines_of(read_file(file()));
  ASSERT_EQ(lines.size(), 5u) << read_file(file());
  EXPECT_EQ(lines[0], std::string("#") + gj::kCacheComment);
  EXPECT_TRUE(lines[1].starts_with("#"));
  // The colon is escaped in the file but not in what read_cache_properties returns. The three keys
  // come in alphabetical order: assets, jar, version.
  EXPECT_EQ(lines[2], "assets=5\\:1000");
  EXPECT_EQ(lines[3], "jar.1.21.1=2.4.0");
  EXPECT_EQ(lines[4], "version=2.4.0");
  EXPECT_EQ(read_file(file()).find('\r'), std::string::npos);
  EXPECT_EQ(gj::read_cache_properties(env_), std::vector<std::string>{"5:1000"});

  // The same asset again is not listed twice; a new one goes last, and the
  // launcher mark is written only when asked for.
  ASSERT_TRUE(gj::write_cache_properties(*source, {{"1.21.1", "2.4.0", listed(5, 1000)}}, std::nullopt, true).ok());
  ASSERT_TRUE(gj::write_cache_properties(*source, {{"26.1", "2.5.0", listed(6, 2000)}}, std::nullopt, false).ok());
  EXPECT_EQ(gj::read_cache_properties(env_), (std::vector<std::string>{"5:1000", "6:2000"}));
  const auto props = dori_system::properties::parse(read_file(file()));
  EXPECT_EQ(props.get("jar.1.21.1.launcher"), "2.4.0");
  // This entry was written with false as the last argument, while the mark of 1.21.1 from the
  // write before it has to survive.
  EXPECT_EQ(props.get("jar.26.1.launcher"), std::nullopt);
  EXPECT_EQ(props.get("jar.26.1"), "2.5.0");
  EXPECT_EQ(props.get("version"), "2.4.0");
}

// A jar in the cache folder that has no key of its own is given the version stored in the file, or
// "0" when none can be read. The byte 0xFF occurs in no valid UTF-8 text, and such a file counts
// the same as a missing one.
TEST_F(CacheProperties, JarsWithoutAKeyGetTheFileVersion) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string expected;
  };
  const Case cases[] = {
      {"file version", "version=2.4.0\n", "2.4.0"},
      {"no file", std::nullopt, "0"},
      {"unreadable file", "version=\xff\n", "0"},
  };
  const auto source = service();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file written in the previous round, without which the "no file" case would find
    // one.
    fs::remove_all(gj::cache_dir(env_));
    write_file(gj::cache_dir(env_) / "1.21.1.jar", "jar");
    write_file(gj::cache_dir(env_) / "notes.txt", "not a jar");
    if (c.before) write_file(file(), *c.before);
    ASSERT_TRUE(gj::write_cache_properties(*source, {{"26.1", "2.5.0", listed(1, 1)}}, std::nullopt, false).ok());
    const auto props = dori_system::properties::parse(read_file(file()));
    EXPECT_EQ(props.get("jar.1.21.1"), c.expected);
    EXPECT_EQ(props.get("jar.notes"), std::nullopt);
    EXPECT_EQ(props.get("jar.26.1"), "2.5.0") << "the entry's own version wins over the filled-in one";
  }
}

TEST_F(CacheProperties, AFailedWriteIsReturned) {
  // A folder of that name makes the write fail whatever rights the user running the test has,
  // which a read-only file would not do for root.
  fs::create_directories(file());  // a folder where the file should be
  const auto source = service();
  EXPECT_FALSE(gj::write_cache_properties(*source, {{"26.1", "2.5.0", listed(1, 1)}}, std::nullopt, false).ok());
}

TEST(ClientJarList, OnlyOwnJarsSortedAndUnreadableFolderFails) {
  dori::testsupport::TempDir dir;
  for (const char* name : {"dado-divovu-26.1.jar", "dado-divovu-1.21.1.jar", "dado-divovu-notes.txt",
                           "DADO-DIVOVU-1.jar", "dado-divovu-1.jar.disabled", "sodium.jar"}) {
    write_file(dir / name, "x");
  }
  auto jars = gj::list_client_jars(dir.path());
  ASSERT_TRUE(jars.ok());
  EXPECT_EQ(*jars, (std::vector<fs::path>{dir / "dado-divovu-1.21.1.jar", dir / "dado-divovu-26.1.jar"}));
  // A missing folder is an error and not an empty list, so a caller can tell it from a folder
  // without Dori jars.
  EXPECT_FALSE(gj::list_client_jars(dir / "missing").ok());
  fs::create_directory_symlink(dir.path(), dir / "linked");
  EXPECT_FALSE(gj::list_client_jars(dir / "linked").ok()) << "a link in the folder's place is not followed";
}

class ProfileJars : public JarWorld {
 protected:
  // Saves a profile and returns the path of its mods folder, where the test then puts the jars it
  // needs. The rising counter gives each profile its own creation time, so no two of them tie.
  fs::path profile(const std::string& id, const std::string& name, const std::string& mc) {
    dori_core::instance::Instance p;
    p.id = id;
    p.name = name;
    p.mc_version = mc;
    p.created_at_epoch_millis = ++created_;
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a path.
    EXPECT_TRUE(dori_core::instance::Instance::save(env_.data_dir, p).ok());
    return env_.data_dir / "instances" / id / "mods";
  }
  void builtin_jar(const std::string& mc, const std::string& bytes) {
    write_file(resources_ / "gamejars" / (mc + ".jar"), bytes);
  }
  std::int64_t created_ = 0;
};

// One profile for each outcome: Same already has the current bytes, Mixed has a stale jar and one
// for another version, Bare has no Dori jar, and Old is on a version that isn't supported.
TEST_F(ProfileJars, RefreshReplacesStaleJarsAndLeavesCurrentOnes) {
  builtin_jar("1.21.1", "fresh");
  const fs::path same = profile("same", "Same", "1.21.1");
  const fs::path mixed = profile("mixed", "Mixed", "1.21.1");
  const fs::path bare = profile("bare", "Bare", "1.21.1");
  const fs::path old = profile("old", "Old", "1.7.10");
  write_file(same / "dado-divovu-1.21.1.jar", "fresh");
  // Rewriting the jar with equal bytes would not show in its content, but it would move this time
  // forward by an hour.
  const auto untouched_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(same / "dado-divovu-1.21.1.jar", untouched_time);
  write_file(mixed / "dado-divovu-1.21.1.jar", "stale");
  write_file(mixed / "dado-divovu-1.21.4.jar", "other version");
  write_file(bare / "sodium.jar", "mod");

  gj::refresh_profile_jars(env_);

  EXPECT_EQ(fs::last_write_time(same / "dado-divovu-1.21.1.jar"), untouched_time);
  EXPECT_EQ(read_file(mixed / "dado-divovu-1.21.1.jar"), "fresh");
  EXPECT_FALSE(fs::exists(mixed / "dado-divovu-1.21.4.jar"));
  EXPECT_FALSE(fs::exists(mixed / "dado-divovu-1.21.1.jar.part"));
  // Refreshing replaces jars that are there and never adds one to a profile without any.
  EXPECT_FALSE(fs::exists(bare / "dado-divovu-1.21.1.jar"));
  const std::string log = launcher_log();
  EXPECT_NE(log.find("[INFO] Updated the Dori jar of profile Mixed"), std::string::npos) << log;
  EXPECT_EQ(log.find("profile Same"), std::string::npos) << log;
  EXPECT_EQ(log.find("profile Bare"), std::string::npos) << log;
  // Old has no jar in its mods folder either, yet it is reported where Bare is passed over in
  // silence, because its version is unsupported.
  EXPECT_NE(log.find("[WARN] Couldn't update the Dori jar of profile Old - Play will: Unsupported Minecraft version: "
                     "1.7.10"),
            std::string::npos)
      << log;
  (void)old;
}

TEST_F(ProfileJars, AJarThatCannotBeReplacedIsAWarning) {
  builtin_jar("26.1", "fresh");
  const fs::path mods = profile("locked", "Locked", "26.1");
  write_file(mods / "dado-divovu-1.21.11.jar", "old");
  // A folder with something in it can be neither replaced by renaming a file onto it nor deleted
  // by a plain remove, so the new jar cannot take its name.
  fs::create_directories(mods / "dado-divovu-26.1.jar" / "in the way");
  gj::refresh_profile_jars(env_);
  EXPECT_EQ(read_file(mods / "dado-divovu-1.21.11.jar"), "old") << "kept when the new jar is not in place";
  EXPECT_FALSE(fs::exists(mods / "dado-divovu-26.1.jar.part"));
  EXPECT_NE(launcher_log().find("[WARN] Couldn't update the Dori jar of profile Locked - Play will: "),
            std::string::npos);
  EXPECT_EQ(launcher_log().find("Updated the Dori jar"), std::string::npos);
}

// There is no built-in jar here, so the new bytes can only come from the server. The launch times
// 10 and 20 make Played the last played profile, which is why 1.21.1 is fetched and not 1.21.4.
TEST_F(ProfileJars, AfterStartDownloadsForTheLastPlayedProfileThenRefreshes) {
  const fs::path first = profile("first", "First", "1.21.4");
  const fs::path played = profile("played", "Played", "1.21.1");
  write_file(played / "dado-divovu-1.21.1.jar", "stale");
  dori_core::settings::QuickLaunch older;
  older.instance_id = "first";
  older.last_launched_epoch_millis = 10;
  dori_core::settings::QuickLaunch newer;
  newer.instance_id = "played";
  newer.last_launched_epoch_millis = 20;
  ASSERT_TRUE(dori_core::settings::QuickLaunch::save(env_.data_dir, {older, newer}).ok());
  const std::string jar = "downloaded jar";
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  serve_lists(Json::array({release("v2.4.0", {asset(name, jar, us::sha256_hex(jar))})}), Json::array());
  serve_jar(name, jar);

  gj::ensure_profile_jar(env_);

  const auto sleeps = clock_.sleeps_ms();
  ASSERT_FALSE(sleeps.empty());
  // The wait of eight seconds after the start comes before any other sleep. The fake clock records
  // it, so the test doesn't have to sit through it.
  EXPECT_EQ(sleeps.front(), 8000);
  EXPECT_EQ(read_file(gj::cache_dir(env_) / "1.21.1.jar"), jar);
  // The download fills the cache folder first, and the refresh that follows carries the jar on
  // into the profile.
  EXPECT_EQ(read_file(played / "dado-divovu-1.21.1.jar"), jar);
  EXPECT_NE(launcher_log().find("[INFO] Downloaded the Dori jar for Minecraft 1.21.1 in the background"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(first / "dado-divovu-1.21.4.jar"));
}

TEST_F(ProfileJars, AfterStartDoesNothingDuringTheTour) {
  ScopedEnv tour("DORI_LAUNCHER_TOUR", "1");
  // With a fresh jar at hand, the stale one surviving shows that the refresh is skipped too, and
  // not just the download.
  builtin_jar("1.21.1", "fresh");
  const fs::path mods = profile("p", "P", "1.21.1");
  write_file(mods / "dado-divovu-1.21.1.jar", "stale");
  gj::ensure_profile_jar(env_);
  EXPECT_EQ(read_file(mods / "dado-divovu-1.21.1.jar"), "stale");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ProfileJars, BackgroundFailureIsAnInfoLine) {
  profile("p", "P", "26.1");
  // Both lists answer with a valid empty array, so the failure comes from there being no jar and
  // not from a failed request. No launch is recorded either, and the version of the only profile
  // is the one tried.
  server_.route("GET", kServerList, Reply::json("[]"));
  server_.route("GET", kPublicList, Reply::json("[]"));
  gj::ensure_profile_jar(env_);
  EXPECT_NE(launcher_log().find("[INFO] Background download of the Dori jar for 26.1 failed - Play tries again: No "
                                "Dori Client release has a jar for Minecraft 26.1"),
            std::string::npos)
      << launcher_log();
}

}  // namespace
