/*
 * Checks how a DeVovu installation on disk is turned into lists of jar files, from finding its
 * root to choosing the mods. The tests write a real folder tree and database, then call the import
 * functions on it. A path leads to the root, the root to the profile rows, and a profile to jars
 * from its rows, its pack and its own folders. A profile can also be addressed by a folder name
 * ending in ".dori-devovu-<id>", which need not exist on disk. Jars whose name begins with "nrc-",
 * in either case, are left out of the chosen mods.
 */
#include "dori/core/data/devovu/install.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "data/devovu/devovu_fixture.hpp"
#include "log_capture.hpp"

namespace dori_core::data::devovu {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::LogCapture;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using import_test::DevovuInstall;
using import_test::write_jar;
using Paths = std::vector<fs::path>;
using namespace std::string_literals;

// The file names of paths, in order.
std::vector<std::string> names(const Paths& paths) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.filename().string());
  return out;
}
using Names = std::vector<std::string>;

// dir_ has to stay declared before install_: members are built in that order and install_ takes
// its root from dir_. They are destroyed in reverse, so the database object goes before the folder
// it lies in.
class Devovu : public ::testing::Test {
 protected:
  fs::path data() const { return dir_ / "data"; }
  TempDir dir_;
  DevovuInstall install_{dir_ / "devovu"};
};

TEST_F(Devovu, TheRootIsFoundUpToFiveLevelsUp) {
  // e lies five levels below the root and is the last folder that still finds it; f, at six, does
  // not.
  const fs::path five = install_.root() / "a/b/c/d/e";
  fs::create_directories(five / "f");
  EXPECT_EQ(find_root(install_.root()), install_.root());
  EXPECT_EQ(find_root(five), install_.root());
  EXPECT_EQ(find_root(five / "f"), std::nullopt);
  // As written the path has six parts below the root, one more than the limit. Normalised it is
  // a/b/c, three levels, so counting before normalising would fail here.
  EXPECT_EQ(find_root(install_.root() / "a/b/../b/./c"), install_.root()) << "normalised first";
  // The starting folder itself need not exist, which the ".dori-devovu-<id>" paths depend on.
  EXPECT_EQ(find_root(install_.root() / "a/b/c/d/pseudo-not-on-disk"), install_.root());

  // Both markers, neither through a link.
  TempDir other;
  fs::create_directories(other / "meta");
  // The link leads to a genuine mod cache, so only its being a link can make the marker fail.
  // Removing it below takes away the link and leaves the cache it points to.
  fs::create_directory_symlink(install_.cache(), other / "meta/mod_cache");
  write_file(other / "devovu_modpacks.json", "{}");
  EXPECT_EQ(find_root(other.path()), std::nullopt);
  fs::remove(other / "meta/mod_cache");
  fs::create_directories(other / "meta/mod_cache");
  EXPECT_EQ(find_root(other.path()), other.path());
  fs::remove(other / "devovu_modpacks.json");
  EXPECT_EQ(find_root(other.path()), std::nullopt);
}

TEST_F(Devovu, ProfilesStayInsideTheRoot) {
  install_.profile("main", "Main", "Main", "1.21.1", "fabric", "devovu-prod");
  install_.profile("up-one", "../beside");  // root/beside: still inside
  // profiles/../../escape is the folder beside the root. It is created on the next line, so the
  // row is refused for where it lies and not for being absent.
  install_.profile("up-two", "../../escape", "", "", "", "", false);
  fs::create_directories(dir_ / "escape");
  // Joining an absolute path to profiles/ gives the absolute path itself, so this row too points
  // at the existing folder outside.
  install_.profile("absolute", (dir_ / "escape").string(), "", "", "", "", false);
  install_.profile("missing", "Missing", "", "", "", "", false);
  install_.profile("   ", "Blank id");
  install_.profile("blank-path", "  ", "", "", "", "", false);
  install_.profile("blank-name", "Plain", "  ");
  // The link stays inside the root and leads to a valid profile folder, yet its row is dropped: a
  // profile folder must not be a link.
  fs::create_directory_symlink(install_.folder("Main"), install_.folder("Linked"));
  install_.profile("linked", "Linked", "", "", "", "", false);

  const auto profiles = read_profiles(install_.root());
  // Nine rows go in and three come out, in the order they were inserted. The blank name costs its
  // row nothing and is read as no name, while a blank id or path drops the row.
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[0], (Profile{"main", install_.folder("Main"), "Main", "1.21.1", "fabric", "devovu-prod"}));
  EXPECT_EQ(profiles[1].id, "up-one");
  EXPECT_EQ(profiles[1].folder, install_.root() / "beside");
  EXPECT_EQ(profiles[2], (Profile{"blank-name", install_.folder("Plain"), {}, {}, {}, {}}));

  // The text after ".dori-devovu-" is the profile id. An id without a row gives nothing, and so
  // does the folder name without an id.
  EXPECT_EQ(profile_for_folder(install_.folder("Main") / "mods" / ".dori-devovu-main")->id, "main");
  EXPECT_EQ(profile_for_folder(install_.folder("Main") / "mods" / ".dori-devovu-gone"), std::nullopt);
  EXPECT_EQ(profile_for_folder(install_.folder("Main") / "mods" / ".dori-devovu"), std::nullopt);
}

TEST_F(Devovu, AnUnreadableDatabaseIsOneLinePerReading) {
  install_.profile("main", "Main");
  // The dots make the file longer than the 100-byte header of an SQLite database, so it is not
  // merely too short to be one.
  write_file(install_.root() / "meta/app.db", "not a database at all, but long enough to be looked at" + std::string(100, '.'));
  LogCapture log;
  EXPECT_TRUE(read_profiles(install_.root()).empty());
  const std::string line = "[INFO] DeVovu app.db unreadable (not an SQLite database: " +
                           (install_.root() / "meta/app.db").string() + ") - importing by folder";
  EXPECT_EQ(log.lines(), std::vector<std::string>{line});
  // This call reads the database again by way of the profile id, which brings the second log line
  // counted below.
  EXPECT_TRUE(mod_files(data(), install_.folder("Main") / "mods" / ".dori-devovu-main").empty());
  EXPECT_EQ(log.count("[INFO] DeVovu app.db unreadable"), 2u);
}

TEST_F(Devovu, AProfilesModsFromItsRowsAndFolders) {
  install_.profile("p", "P", "P", "1.21.1");
  const fs::path folder = install_.folder("P");
  install_.cached("shared.jar");
  install_.cached("override.jar");
  install_.cached("NRC-client.jar");
  write_jar(folder / "mods/shared.jar");
  write_jar(folder / "custom_mods/custom.jar");
  write_jar(folder / "mods/plain.jar");
  write_jar(folder / "mods/nrc-internal.jar");
  auto& db = install_.db();
  // Rows name files in the mod cache. plain.jar is switched off, gone.jar is not cached, and names
  // that climb out of the cache are ignored. The text 'yes' stays text in the INTEGER column and
  // counts as enabled, and the override replaces ignored.jar. custom.jar has no cached copy, so it
  // can come only from custom_mods.
  db.exec(
      "INSERT INTO profile_mods(profile_id, file_name, enabled) VALUES"
      " ('p', 'shared.jar', 1), ('p', 'plain.jar', 0), ('p', '../meta/app.db', 1), ('p', '..', 1),"
      " ('other', 'custom.jar', 1), ('p', 'gone.jar', 1), ('p', 'NRC-client.jar', 1);"
      "INSERT INTO profile_mods(profile_id, file_name, enabled, file_name_override) VALUES"
      " ('p', 'ignored.jar', 'yes', 'override.jar'), ('p', 'custom.jar', NULL, '   ');");
  const auto profile = profile_for_folder(folder / "mods" / ".dori-devovu-p");
  ASSERT_TRUE(profile);
  const Paths mods = profile_mods(data(), install_.root(), *profile, nullptr);
  // The cache's copy from its row, then the folders' own, the same name
  // again included; "nrc-" jars are never DeVovu's.
  EXPECT_EQ(mods, (Paths{install_.cache() / "shared.jar", install_.cache() / "override.jar",
                         folder / "custom_mods/custom.jar", folder / "mods/plain.jar", folder / "mods/shared.jar"}));
  // Going in by the folder name must give the same list as going through the profile.
  EXPECT_EQ(mod_files(data(), folder / "mods" / ".dori-devovu-p"), mods);
}

TEST_F(Devovu, SwitchedOffPackModsPerPackAndVersion) {
  install_.packs(R"({"packs":{"packA":{"mods":[
    {"id":"m1","compatibility":{"1.21.1":{"fabric":{"filename":"m1.jar"}}}},
    {"id":"m2","compatibility":{"1.21.1":{"fabric":{"filename":"m2.jar"}}}},
    {"id":"m3","compatibility":{"1.21.1":{"fabric":{"filename":"m3.jar"}}}},
    {"id":"m4","compatibility":{"1.21.1":{"fabric":{"filename":"m4.jar"}}}},
    {"id":7,"compatibility":{"1.21.1":{"fabric":{"filename":"seven.jar"}}}},
    {"id":2.5,"compatibility":{"1.21.1":{"fabric":{"filename":"real.jar"}}}}]}}})");
  for (const char* jar : {"m1.jar", "m2.jar", "m3.jar", "m4.jar", "seven.jar", "real.jar"}) install_.cached(jar);
  // No loader is set for this profile, and the pack's fabric entries are used all the same.
  install_.profile("p", "P", "P", "1.21.1", "", "packA");
  // mod_id has no declared type, so 7 and 2.5 are stored as numbers and have to match the numeric
  // ids in the pack file. That switches off m1, m4, seven and real; m2 and m3 remain because their
  // rows differ in pack, profile or version.
  install_.db().exec(
      "INSERT INTO profile_disabled_devovu_mods VALUES"
      " ('p', 'packA', NULL, 'm1'),"      // any version
      " ('p', 'packB', NULL, 'm2'),"      // another pack
      " ('p', 'packA', '1.20.1', 'm3'),"  // another version
      " ('p', 'packA', '1.21.1', 'm4'),"
      " ('q', 'packA', NULL, 'm2'),"      // another profile
      " ('p', 'packA', NULL, 7), ('p', 'packA', NULL, 2.5)");
  const auto profile = profile_for_folder(install_.folder("P") / "mods" / ".dori-devovu-p");
  ASSERT_TRUE(profile);
  EXPECT_EQ(names(profile_mods(data(), install_.root(), *profile, nullptr)), (Names{"m2.jar", "m3.jar"}));

  // Without a game version a row of another kind (a blob: the column turns
  // numbers into text) matches, a text one not.
  install_.profile("nv", "NV", "NV", "", "", "packA");
  install_.db().exec(
      "INSERT INTO profile_disabled_devovu_mods VALUES ('nv', 'packA', x'01', 'm1'), ('nv', 'packA', '1.21.1', 'm2')");
  // The rows of profile p do not count here, so m4, seven and real are back. Jars listed under
  // 1.21.1 are returned although this profile has no version.
  const auto unversioned = profile_for_folder(install_.folder("NV") / "mods" / ".dori-devovu-nv");
  ASSERT_TRUE(unversioned);
  EXPECT_EQ(names(profile_mods(data(), install_.root(), *unversioned, nullptr)),
            (Names{"m2.jar", "m3.jar", "m4.jar", "seven.jar", "real.jar"}));
}

TEST_F(Devovu, ARealModsFolderInsideTheInstallation) {
  install_.profile("p", "P");
  const fs::path folder = install_.folder("P");
  write_jar(folder / "mods/direct.jar");
  write_jar(folder / "mods/NRC-direct.jar");
  write_jar(folder / "mods/1.21.4/versioned.jar");
  write_jar(folder / "mods/1.21.4/deeper/too-deep.jar");
  write_jar(folder / "custom_mods/custom.jar");
  write_file(folder / "optionsNRC.json", R"({"_meta":{"lastLaunchedVersion":"1.21.4"}})");
  // The profile row names neither pack nor version. prod.jar is still expected, from the
  // devovu-prod pack and under the version that optionsNRC.json records.
  install_.packs(R"({"packs":{"devovu-prod":{"mods":[
    {"id":"prod","compatibility":{"1.21.4":{"fabric":{"filename":"prod.jar"}}}}]}}})");
  install_.cached("prod.jar");
  install_.cached("named-in-db-1.0.jar");
  install_.cached("NRC-named.jar");
  // The database names jars in its raw bytes: a row of a table the import
  // does not read.
  install_.db().exec(
      "CREATE TABLE launch_history(note TEXT);"
      "INSERT INTO launch_history VALUES ('loaded named-in-db-1.0.jar and NRC-named.jar and absent-9.jar')");

  // Jars lying directly in mods/ are not in this list, and neither is one two folders down. Of the
  // three names in the database text, absent-9.jar is not in the cache and NRC-named.jar has the
  // excluded prefix.
  EXPECT_EQ(names(folder_mods(data(), folder / "mods")),
            (Names{"custom.jar", "versioned.jar", "prod.jar", "named-in-db-1.0.jar"}));
  // The plain listing of a mods folder keeps what lies in it directly.
  EXPECT_EQ(names(mod_files(data(), folder / "mods")),
            (Names{"NRC-direct.jar", "direct.jar", "custom.jar", "versioned.jar", "prod.jar", "named-in-db-1.0.jar"}));
  EXPECT_TRUE(mod_files(data(), folder / "missing").empty());
  // Outside an installation nothing is added.
  write_jar(dir_ / "elsewhere/mods/alone.jar");
  EXPECT_EQ(names(mod_files(data(), dir_ / "elsewhere/mods")), (Names{"alone.jar"}));
}

TEST(DevovuJars, OnlyRegularJarFilesSorted) {
  TempDir dir;
  write_jar(dir / "mods/b.jar");
  write_jar(dir / "mods/A.JAR");
  // The ending is compared without regard to case, so A.JAR counts, but it must be the last one,
  // so c.jar.disabled does not. A folder or a link named like a jar is passed over, and a mods
  // folder that is itself a link gives nothing.
  write_jar(dir / "mods/c.jar.disabled");
  fs::create_directories(dir / "mods/folder.jar");
  write_jar(dir / "outside.jar");
  fs::create_symlink(dir / "outside.jar", dir / "mods/link.jar");
  EXPECT_EQ(names(list_jars(dir / "mods")), (Names{"A.JAR", "b.jar"}));
  fs::create_directory_symlink(dir / "mods", dir / "linked-mods");
  EXPECT_TRUE(list_jars(dir / "linked-mods").empty());
  EXPECT_TRUE(list_jars(dir / "missing").empty());
}

TEST(DevovuJarNames, TheLongestRunBeforeEachJar) {
  const std::string a199(199, 'a');
  const std::string x194(194, 'x');
  const std::string l300(300, 'l');
  // A name is 3 to 200 letters, digits or signs such as "-", "+", "_" and "." before a lower-case
  // ".jar". With 190 x the part before the last ".jar" is 7 + 190 = 197 bytes, so it is one name;
  // with 194 it is 201, so it splits in two. After a199 + ".jar" the rest "bc" is too short for a
  // name, while "bcd" is just long enough.
  const struct {
    std::string bytes;
    Names names;
  } cases[] = {
      {"", {}},
      {"ab.jar", {}},
      {"abc.jar", {"abc.jar"}},
      {"abc.JAR", {}},
      {"loaded mod-1.0+fabric_2.jar, then b22.jar and a1.jar", {"mod-1.0+fabric_2.jar", "b22.jar"}},
      {"\xff.jar.jar", {".jar.jar"}},
      {"caf\xc3\xa9.jar", {}},
      {"abc.jarde.jar abc.jar", {"abc.jarde.jar", "abc.jar"}},
      // 200 bytes at most before ".jar": the run's last 200.
      {l300 + ".jar", {std::string(200, 'l') + ".jar"}},
      {"aaa.jar" + std::string(190, 'x') + ".jar", {"aaa.jar" + std::string(190, 'x') + ".jar"}},
      {"aaa.jar" + x194 + ".jar", {"aaa.jar", x194 + ".jar"}},
      // A name never starts inside the one before it.
      {a199 + ".jarbc.jar", {a199 + ".jar"}},
      {a199 + ".jarbcd.jar", {a199 + ".jar", "bcd.jar"}},
      {"one.jar\0two.jar"s, {"one.jar", "two.jar"}},
  };
  for (const auto& c : cases) EXPECT_EQ(jar_names_in(c.bytes), c.names) << c.bytes.substr(0, 40);
}

// 64 MiB of letters, as a database may hold, are looked through at once;
// the names are read again only when the file's size or time changes.
TEST(DevovuJarNames, ADatabaseIsReadOncePerSizeAndTime) {
  TempDir dir;
  // The tree is laid out by hand because app.db holds plain letters here and no tables. Any name
  // found must therefore come from its raw bytes.
  const fs::path root = dir / "devovu";
  const fs::path mods = root / "profiles/P/mods";
  fs::create_directories(mods);
  write_file(root / "devovu_modpacks.json", "{}");
  write_jar(root / "meta/mod_cache/tail-1.0.jar");
  write_jar(root / "meta/mod_cache/later.jar");
  const fs::path db = root / "meta/app.db";
  const std::string tail = " tail-1.0.jar";
  write_file(db, std::string((64u << 20) - tail.size(), 'a') + tail);

  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(names(folder_mods(dir / "data", mods)), Names{"tail-1.0.jar"});
  // A look that went back over the letters would take hours; a linear one
  // takes a fraction of a second, 1.7 s under the sanitizers on a machine
  // with four jobs a core.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

  // Other bytes of the same size and time: the names seen before.
  const auto modified = fs::last_write_time(db);
  // The patch is 13 bytes long, like the tail it replaces, so the size stays the same. Writing
  // moves the file's time, which is why it is set back before the next reading.
  dori::testsupport::patch_file(db, (64u << 20) - tail.size(), "   later.jar ");
  fs::last_write_time(db, modified);
  EXPECT_EQ(names(folder_mods(dir / "data", mods)), Names{"tail-1.0.jar"});
  // The byte cut off is the space after later.jar, so the name stays whole while the size changes
  // and forces a new reading.
  fs::resize_file(db, (64u << 20) - 1);
  EXPECT_EQ(names(folder_mods(dir / "data", mods)), Names{"later.jar"});
}

TEST(DevovuLastLaunched, TheVersionAsText) {
  TempDir dir;
  // Numbers and booleans become their JSON text. Null, a missing key, a _meta that is no object
  // and broken JSON all give no version, as does a missing file at the end.
  const struct {
    const char* json;
    std::optional<std::string> version;
  } cases[] = {
      {R"({"_meta":{"lastLaunchedVersion":"1.21.4"}})", "1.21.4"},
      {R"({"_meta":{"lastLaunchedVersion":1.2}})", "1.2"},
      {R"({"_meta":{"lastLaunchedVersion":true}})", "true"},
      {R"({"_meta":{"lastLaunchedVersion":null}})", std::nullopt},
      {R"({"_meta":{"other":"1.21"}})", std::nullopt},
      {R"({"_meta":"1.21"})", std::nullopt},
      {R"(["1.21"])", std::nullopt},
      {"{not json", std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same file, so an answer kept from the case before would show up as
    // a failure.
    write_file(dir / "optionsNRC.json", c.json);
    EXPECT_EQ(last_launched_version(dir.path()), c.version) << c.json;
  }
  fs::remove(dir / "optionsNRC.json");
  EXPECT_EQ(last_launched_version(dir.path()), std::nullopt);
}

}  // namespace
}  // namespace dori_core::data::devovu
