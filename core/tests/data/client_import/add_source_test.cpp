/*
 * Checks how folders of other launchers are turned into import sources, from the small helpers up
 * to whole game folders. The helpers read versions out of names, split text into lines, list
 * folders without following links and find an instance's name. add_source builds on such answers:
 * it skips folders with nothing to import, merges repeats and works out version and loader from
 * the jars. add_game_dir goes one step further and also makes sources of versioned folders inside
 * the mods folder. Results collect in an Accumulator, whose list grows with each call, so several
 * tests start a new one for each case.
 */
#include "dori/core/data/client_import/add_source.hpp"

#include <gtest/gtest.h>

#include "data/import_fixture.hpp"
#include "dori/core/data/client_import/scan.hpp"

namespace dori_core::data::client_import {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using import_test::Loader;
using import_test::write_jar;
using Paths = std::vector<fs::path>;
using Texts = std::vector<std::string>;

TEST(GameVersionsIn, VersionsWhereTheyStart) {
  const struct {
    const char* text;
    Texts versions;
  } cases[] = {
      {"fabric-loader-0.15.7-1.20.1", {"1.20.1"}},
      {"1.20.1-1.20.1", {"1.20.1", "1.20.1"}},
      {"sodium-fabric-0.5.3+mc1.20.1", {"1.20.1"}},
      {"1.8.9", {"1.8.9"}},
      {"1.21.10", {"1.21.10"}},
      {"26.1", {"26.1"}},
      {"1.20.123", {"1.20"}},
      {"1.21", {"1.21"}},
      {"0.15.7", {}},
      {"11.2", {}},
      {"1.x", {}},
      {"v1.20.1", {"1.20.1"}},
      {"iris-mc1.20.1-1.6.4", {"1.20.1", "1.6.4"}},
      {"Über 1.19.2 ü1.20", {"1.19.2", "1.20"}},
      {"", {}},
  };
  // A version may follow a letter or a sign but does not start inside another number, so 0.15.7
  // and 11.2 give nothing. A third part of three digits is dropped: 1.20.123 gives 1.20. Repeats
  // stay in the list, and a mod's own number such as 1.6.4 is taken along if it looks like a game
  // version.
  for (const auto& c : cases) EXPECT_EQ(game_versions_in(c.text), c.versions) << c.text;
}

TEST(TextLines, EverySeparatorEndsALine) {
  // A carriage return followed by a line feed is one break. Empty lines at the end are dropped
  // while those in between stay, so two breaks and nothing else give an empty list. The literals
  // are split after some escapes because a hex escape would otherwise take in a following b or c
  // as one more digit.
  const struct {
    std::string text;
    Texts lines;
  } cases[] = {
      {"a\r\nb\n\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\xE2\x80\xA8" "b\xC2\x85" "c\vd\fe\xE2\x80\xA9", {"a", "b", "c", "d", "e"}},
      {"\r\r\n", {}},
      {"", {}},
      {"no break", {"no break"}},
  };
  // PrintToString makes the control characters visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(text_lines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(ChildDirs, FoldersInAFolderSortedByBytes) {
  TempDir dir;
  // Needs a file system that tells upper from lower case, or two of these names would be the same
  // folder.
  for (const char* name : {"beta", "Alpha", "alpha"}) fs::create_directories(dir / "top" / name);
  write_file(dir / "top/file", "x");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", dir / "top/link");
  // In byte order capitals come before small letters, so Alpha stands before alpha. The file and
  // the link are left out.
  EXPECT_EQ(child_dirs(dir / "top"), (Paths{dir / "top/Alpha", dir / "top/alpha", dir / "top/beta"}));
  EXPECT_TRUE(child_dirs(dir / "top/file").empty());
  EXPECT_TRUE(child_dirs(dir / "missing").empty());
  fs::create_directory_symlink(dir / "top", dir / "linked-top");
  // A link is not followed when it is the folder asked about either, though its target has
  // children.
  EXPECT_TRUE(child_dirs(dir / "linked-top").empty());
}

TEST(ModsDirsBelow, UpToThreeLevelsNotThroughLinks) {
  TempDir dir;
  for (const char* path : {"p/mods", "p/a/mods", "p/a/b/mods", "p/a/b/c/mods", "p/a/modsx"}) {
    fs::create_directories(dir / path);
  }
  write_file(dir / "p/file/mods", "a file");
  fs::create_directories(dir / "outside/mods");
  fs::create_directory_symlink(dir / "outside", dir / "p/link");
  // The levels are counted below p: a/b/mods is the third and is found, a/b/c/mods would be the
  // fourth. The name must match in full, which rules out modsx, and the entry must be a folder,
  // which rules out the file.
  EXPECT_EQ(mods_dirs_below(dir / "p"), (Paths{dir / "p/a/b/mods", dir / "p/a/mods", dir / "p/mods"}));
  // A starting folder that is itself called mods is its own answer.
  EXPECT_EQ(mods_dirs_below(dir / "p/mods"), Paths{dir / "p/mods"});
  EXPECT_TRUE(mods_dirs_below(dir / "missing").empty());
}

TEST(DistinctDirs, UpToTheFirstAbsentOne) {
  const fs::path a = "/a", b = "/b";
  // The absent value ends the list, so b is lost although it is given. The order of the arguments
  // therefore matters to a caller.
  EXPECT_EQ(distinct_dirs(a, std::nullopt, b), Paths{a});
  EXPECT_TRUE(distinct_dirs(std::nullopt, a, b).empty());
  // Paths are compared in normal form, without the dot and the closing slash, and a repeat does
  // not end the list: b still follows.
  EXPECT_EQ(distinct_dirs(a, fs::path("/a/./"), b), (Paths{a, b}));
  EXPECT_EQ(distinct_dirs(a, b, fs::path("/b/")), (Paths{a, b}));
}

TEST(InstanceName, ConfigThenJsonThenFolder) {
  TempDir dir;
  // A null pointer means that the file is not written. The first line starting with "name=" in
  // lower case decides, even if its value is empty, and "Name=" does not count. From the JSON a
  // text or a number is taken; null, an array or bytes that are not UTF-8 lead back to the
  // folder's name.
  const struct {
    const char* folder;
    const char* cfg;
    const char* json;
    const char* name;
  } cases[] = {
      {"Spaced", "InstanceType=OneSix\r\nname=  My Pack  \r\n", nullptr, "My Pack"},
      {"Capital", "Name=X\n", R"({"name":"From json"})", "From json"},
      {"Empty name", "name=\nname=Second\n", nullptr, ""},
      {"Number", nullptr, R"({"name":42})", "42"},
      {"Null", nullptr, R"({"name":null})", "Null"},
      {"Array", nullptr, R"({"name":["x"]})", "Array"},
      {"Bad utf8", "name=\xff\n", nullptr, "Bad utf8"},
      {"Nothing", nullptr, nullptr, "Nothing"},
  };
  for (const auto& c : cases) {
    fs::create_directories(dir / c.folder);
    if (c.cfg) write_file(dir / c.folder / "instance.cfg", c.cfg);
    if (c.json) write_file(dir / c.folder / "instance.json", c.json);
    EXPECT_EQ(instance_name(dir / c.folder), c.name) << c.folder;
  }
}

TEST(ProfileJsonMetadata, AMemberOfMetadataAsText) {
  TempDir dir;
  write_file(dir / "p/profile.json", R"({"metadata":{"game_version":"1.20.4","loader":"Fabric","n":3,"z":null}})");
  EXPECT_EQ(profile_json_metadata(dir / "p", "game_version"), "1.20.4");
  EXPECT_EQ(profile_json_metadata(dir / "p", "n"), "3");
  // A null value is treated like a missing member, not turned into the text "null".
  EXPECT_EQ(profile_json_metadata(dir / "p", "z"), std::nullopt);
  EXPECT_EQ(profile_json_metadata(dir / "p", "missing"), std::nullopt);
  // The member stands beside where metadata would be, not inside it, so it is not found.
  write_file(dir / "q/profile.json", R"({"game_version":"1.20.4"})");
  EXPECT_EQ(profile_json_metadata(dir / "q", "game_version"), std::nullopt);
  EXPECT_EQ(profile_json_metadata(dir / "none", "game_version"), std::nullopt);
}

TEST(AbsoluteDir, ResolvedWhereItCanBe) {
  TempDir dir;
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  EXPECT_EQ(absolute_dir(dir / "link"), fs::canonical(dir / "real"));
  // This path does not exist, so it cannot be resolved on disk and the dots are removed from the
  // text alone.
  EXPECT_EQ(absolute_dir(dir / "gone/../also-gone/./x"), dir / "also-gone/x");
  // The step above the root stays in the path, whereas the standard library's lexically_normal
  // would drop it and give /a.
  EXPECT_EQ(absolute_dir("/nowhere/../../a"), fs::path("/../a"));
  EXPECT_EQ(absolute_dir(""), fs::path());
}

class AddSource : public ::testing::Test {
 protected:
  void add(const std::string& label, const std::optional<fs::path>& game, const fs::path& mods,
           const std::optional<fs::path>& packs = std::nullopt, const std::optional<std::string>& version = std::nullopt) {
    // The packs argument stands for resource packs; no folder for shader packs is passed, so that
    // one is left to add_source.
    add_source(acc_, label, label + " source", game, mods, version, std::nullopt, packs, std::nullopt);
  }
  const Source& only() {
    // EXPECT rather than ASSERT, which googletest allows just in functions that return nothing.
    EXPECT_EQ(acc_.sources().size(), 1u);
    return acc_.sources().front();
  }
  TempDir dir_;
  Accumulator acc_{dir_ / "data"};
};

TEST_F(AddSource, OnlyFoldersThatExistAndHoldSomething) {
  add("Technic", dir_ / "gone", dir_ / "gone/mods");
  fs::create_directories(dir_ / "empty/mods");
  add("Technic", dir_ / "empty", dir_ / "empty/mods");
  EXPECT_TRUE(acc_.sources().empty());
  write_file(dir_ / "options-only/options.txt", "fov:70\n");
  // From here on each folder holds one kind of content, and each kind is enough by itself:
  // options, a server list, a resource pack or a mod jar.
  add("Technic", dir_ / "options-only", dir_ / "options-only/mods");
  write_file(dir_ / "servers-only/servers.dat", "nbt");
  add("Technic", dir_ / "servers-only", dir_ / "servers-only/mods");
  write_file(dir_ / "pack-only/resourcepacks/pack.zip", "zip");
  add("Technic", dir_ / "pack-only", dir_ / "pack-only/mods");
  write_jar(dir_ / "no-game/mods/a.jar");
  add("Technic", std::nullopt, dir_ / "no-game/mods");
  ASSERT_EQ(acc_.sources().size(), 4u);
  EXPECT_EQ(acc_.sources()[3].game_dir, std::nullopt);
  EXPECT_EQ(acc_.sources()[3].resourcepacks_dir, std::nullopt) << "no game folder to take them from";
}

TEST_F(AddSource, OneSourcePerLabelAndMods) {
  write_jar(dir_ / "game/mods/a.jar");
  fs::create_directory_symlink(dir_ / "game", dir_ / "linked");
  add("Prism / MultiMC", dir_ / "game", dir_ / "game/mods");
  add("Prism / MultiMC", dir_ / "linked", dir_ / "linked/mods");
  add("Prism / MultiMC", dir_ / "game", dir_ / "game/./mods");
  add("ATLauncher", dir_ / "game", dir_ / "game/mods");
  // Four calls leave two sources. The link and the dot in the path lead to the same mods folder
  // and are merged under the same label; another label makes a source of its own.
  ASSERT_EQ(acc_.sources().size(), 2u);
  EXPECT_EQ(acc_.sources()[1].label, "ATLauncher");
}

TEST_F(AddSource, PackFoldersWithoutPacksGiveWayToTheGameFolders) {
  // An empty options file is enough to make this folder a source.
  write_file(dir_ / "game/options.txt", "");
  write_file(dir_ / "loose/notes.txt", "x");
  add("Lunar Client", dir_ / "game", dir_ / "game/mods", dir_ / "loose");
  // The folder passed in exists but holds no pack, so the one below the game folder is named,
  // although that has not been created.
  EXPECT_EQ(only().resourcepacks_dir, dir_ / "game/resourcepacks");
  EXPECT_EQ(only().shaderpacks_dir, dir_ / "game/shaderpacks");
  write_file(dir_ / "packs/a.zip", "zip");
  // Takes another label because the same label with the same mods folder would be merged into the
  // first source.
  add("Dawn Client", dir_ / "game", dir_ / "game/mods", dir_ / "packs");
  EXPECT_EQ(acc_.sources()[1].resourcepacks_dir, dir_ / "packs");
}

TEST_F(AddSource, TheVersionFromAFabricApiJarOrTheMostVotes) {
  const struct {
    Texts jars;
    std::optional<std::string> version;
  } cases[] = {
      {{"sodium-fabric-0.5.3+mc1.20.1.jar", "iris-mc1.20.1-1.6.4.jar", "lithium-fabric-mc1.20.1-0.11.2.jar"}, "1.20.1"},
      {{"a-1.19.2.jar", "b-1.19.2.jar", "fabric-api-0.92.2+1.20.1.jar"}, "1.20.1"},
      {{"Fabric-API-0.92.2+1.20.1.JAR"}, "1.20.1"},
      {{"a-1.18.2.jar", "b-1.19.4.jar"}, "1.18.2"},
      {{"a-1.20.jar", "b-twice-1.19.4-1.19.4.jar"}, "1.20"},  // one vote per jar
      {{"plain.jar"}, std::nullopt},
  };
  int n = 0;
  // A Fabric API jar settles the version alone, whatever the case of its name, even against two
  // jars for 1.19.2. Otherwise each jar gives a version one vote and a tie goes to the version met
  // first: 1.20 against 1.19.4 is one to one, although the second jar names its version twice.
  for (const auto& c : cases) {
    const fs::path game = dir_ / ("game" + std::to_string(n++));
    for (const std::string& jar : c.jars) write_jar(game / "mods" / jar, Loader::None);
    Accumulator acc(dir_ / "data");
    add_source(acc, "Other launchers", "x", game, game / "mods", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_EQ(acc.sources().size(), 1u);
    EXPECT_EQ(acc.sources()[0].version, c.version) << c.jars.front();
    EXPECT_EQ(acc.sources()[0].loader, std::nullopt);
  }
  // A version passed in stays.
  write_jar(dir_ / "given/mods/a-1.19.2.jar");
  // The jar's name says 1.19.2, yet the version given by the caller is kept.
  add("Modrinth App", dir_ / "given", dir_ / "given/mods", std::nullopt, "1.21.4");
  EXPECT_EQ(only().version, "1.21.4");
}

TEST_F(AddSource, TheLoaderMostJarsAreFor) {
  // These cases settle ties too: Fabric wins over NeoForge, NeoForge over Forge and Forge over
  // Quilt, in whatever order the jars lie. With more jars Quilt still beats Fabric, two to one.
  const struct {
    std::vector<Loader> jars;
    std::optional<std::string> loader;
  } cases[] = {
      {{Loader::Fabric, Loader::Fabric, Loader::NeoForge, Loader::NeoForge}, "fabric"},
      {{Loader::Quilt, Loader::Forge}, "forge"},
      {{Loader::NeoForge, Loader::Forge}, "neoforge"},
      {{Loader::Quilt, Loader::Quilt, Loader::Fabric}, "quilt"},
      {{Loader::None}, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path game = dir_ / ("game" + std::to_string(n++));
    int j = 0;
    for (const Loader loader : c.jars) write_jar(game / "mods" / ("m" + std::to_string(j++) + ".jar"), loader);
    // A jar that cannot be opened has no vote and does not keep the folder from becoming a source.
    write_file(game / "mods/broken.jar", "not a zip");
    Accumulator acc(dir_ / "data");
    add_source(acc, "Other launchers", "x", game, game / "mods", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_EQ(acc.sources().size(), 1u);
    EXPECT_EQ(acc.sources()[0].loader, c.loader) << n;
  }
}

TEST_F(AddSource, VersionedModsFoldersBecomeSourcesOfTheirOwn) {
  const fs::path game = dir_ / "game";
  // Without a second argument write_jar makes a Fabric jar, hence the loader expected for this
  // folder.
  write_jar(game / "mods/1.20.1/a.jar");
  write_jar(game / "mods/neoforge-1.21.1/b.jar", Loader::NeoForge);
  write_jar(game / "mods/Forge 1.20.1/c.jar", Loader::Forge);
  fs::create_directories(game / "mods/1.19.2");  // no jars
  write_jar(game / "mods/no-version/d.jar");
  add_game_dir(acc_, "Minecraft Launcher", ".minecraft", game, game / "mods", std::nullopt, std::nullopt, std::nullopt);
  Texts seen;
  for (const Source& s : acc_.sources()) seen.push_back(s.name + " | " + s.version.value_or("-") + " | " + s.loader.value_or("-"));
  // Three sources, sorted by folder name in byte order. The folder without jars and the one
  // without a version in its name give none, nor does the mods folder itself, which has no jar
  // directly inside.
  EXPECT_EQ(seen, (Texts{".minecraft  \u00B7  1.20.1 | 1.20.1 | fabric", ".minecraft  \u00B7  Forge 1.20.1 | 1.20.1 | forge",
                         ".minecraft  \u00B7  neoforge-1.21.1 | 1.21.1 | neoforge"}));

  // With jars of its own the plain folder comes first.
  write_jar(game / "mods/own.jar");
  Accumulator acc(dir_ / "data");
  add_game_dir(acc, "Minecraft Launcher", ".minecraft", game, game / "mods", std::nullopt, std::nullopt, std::nullopt);
  // The plain folder and the same three versioned ones.
  ASSERT_EQ(acc.sources().size(), 4u);
  EXPECT_EQ(acc.sources()[0].name, ".minecraft");
  EXPECT_EQ(acc.sources()[0].mods_dir, game / "mods");
}

}  // namespace
}  // namespace dori_core::data::client_import
