/*
 * Tests how version requirements are read from mod records, and how a mods folder is scanned into
 * such records. The record tests build ModInfo trees in memory and pass them to depends_on and
 * breaks_version. The folder tests write jars into a temporary directory and call
 * scan_regular_mods or version_suits_mods on it. Requirements of nested jars count like those of
 * the outer jar, while disabled jars are listed by the scan but have no say in whether a version
 * suits. A value that is neither string nor list is ignored under depends but matches every
 * version under breaks.
 */
#include "dori/core/mods/mod_scan.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dori/testsupport/temp_home.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;
using dori::testsupport::ZipMember;
using dori_core::Json;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;

// A Fabric mod jar whose fabric.mod.json is `meta` with the id filled in.
void write_mod(const fs::path& path, Json meta, std::vector<ZipMember> extra = {}) {
  // stem() drops only the last extension, so "a.jar" gets the id "a" and "a.jar.disabled" gets
  // "a.jar". An id already in the metadata is kept.
  if (!meta.contains("id")) meta["id"] = path.stem().string();
  extra.insert(extra.begin(), ZipMember{"fabric.mod.json", meta.dump()});
  write_zip(path, extra);
}

// The bytes of a jar holding only `meta`, to be nested in another jar.
std::string jar_bytes(const Json& meta) {
  // The directory lives only for this call; the bytes are read into the returned string before it
  // is destroyed.
  TempDir dir;
  write_zip(dir / "inner.jar", {{"fabric.mod.json", meta.dump()}});
  return read_file(dir / "inner.jar");
}

// Builds a record without any file. Both arguments are stored as given, so a test can pass a
// depends value that is not a map.
ModInfo record(Json depends, Json breaks = Json::object()) {
  ModInfo mod;
  mod.depends = std::move(depends);
  mod.breaks = std::move(breaks);
  mod.kind = MetadataKind::Fabric;
  return mod;
}

TEST(ModRecords, DependsAreCollectedFromTheRecordThenItsNestedJarsDepthFirst) {
  ModInfo top = record({{"fabricloader", ">=0.15"}, {"minecraft", "1.21"}});
  ModInfo first = record({{"fabricloader", Json::array({"0.16.x"})}});
  first.nested.push_back(record({{"fabricloader", "<1"}}));
  top.nested.push_back(std::move(first));
  top.nested.push_back(record({{"java", ">=21"}}));
  top.nested.push_back(record({{"fabricloader", 7}}));

  // The entry already in the vector shows that depends_on appends and leaves earlier results
  // alone.
  std::vector<Json> out{Json("kept")};
  mods::depends_on(top, "fabricloader", out);
  // The order is the top record, its first nested jar, that jar's own nested jar, then the later
  // siblings. Values come back raw: the list is not flattened and the number 7 is not dropped. The
  // java record adds nothing.
  EXPECT_EQ(out, (std::vector<Json>{"kept", ">=0.15", Json::array({"0.16.x"}), "<1", 7}));

  // Needed because results accumulate; otherwise the empty check would see the earlier ones.
  out.clear();
  mods::depends_on(top, "sodium", out);
  EXPECT_TRUE(out.empty());

  ModInfo odd = record(Json::array({"fabricloader"}));  // not a map: nothing to find
  mods::depends_on(odd, "fabricloader", out);
  EXPECT_TRUE(out.empty());
}

TEST(ModRecords, BreaksByValueKindAndInNestedJars) {
  struct Case {
    Json value;
    std::vector<std::string> broken;
    // A string is a range and a list breaks a version when one of its strings matches. Non-strings
    // inside a list are skipped, so [1, true] breaks nothing. An empty list, a number, an object
    // or null breaks every version.
    std::vector<std::string> fine;
  } cases[] = {
      {"<0.15", {"0.14.9"}, {"0.15", "1.0"}},
      {Json::array({"0.15.1", "0.15.2"}), {"0.15.1", "0.15.2"}, {"0.15.3"}},
      {Json::array({1, "0.15.1"}), {"0.15.1"}, {"0.15.3"}},
      {Json::array({1, true}), {}, {"0.15.3"}},
      {Json::array(), {"0.1", "9.9"}, {}},
      {5, {"0.1", "9.9"}, {}},
      {Json::object(), {"0.1"}, {}},
      {nullptr, {"0.1"}, {}},
  };
  for (const auto& c : cases) {
    const ModInfo own = record(Json::object(), {{"fabricloader", c.value}});
    // The same value is placed in the second nested jar, behind an unrelated own entry and an
    // empty sibling, so the search has to go past both.
    ModInfo outer = record(Json::object(), {{"other", c.value}});
    outer.nested.push_back(record(Json::object()));
    outer.nested.push_back(record(Json::object(), {{"fabricloader", c.value}}));
    for (const auto& v : c.broken) {
      EXPECT_TRUE(mods::breaks_version(own, "fabricloader", v)) << c.value.dump() << " / " << v;
      EXPECT_TRUE(mods::breaks_version(outer, "fabricloader", v)) << c.value.dump() << " / " << v;
    }
    for (const auto& v : c.fine) {
      EXPECT_FALSE(mods::breaks_version(own, "fabricloader", v)) << c.value.dump() << " / " << v;
      EXPECT_FALSE(mods::breaks_version(outer, "fabricloader", v)) << c.value.dump() << " / " << v;
    }
  }
  // An own entry that does not match leaves the nested jars to decide.
  ModInfo both = record(Json::object(), {{"fabricloader", "0.1"}});
  // For 0.2 the own entry "0.1" does not match but the nested one does; 0.3 matches neither.
  both.nested.push_back(record(Json::object(), {{"fabricloader", "0.2"}}));
  EXPECT_TRUE(mods::breaks_version(both, "fabricloader", "0.2"));
  EXPECT_FALSE(mods::breaks_version(both, "fabricloader", "0.3"));
}

TEST(ModsFolderScan, MissingFolderAndNotAFolderGiveNothing) {
  TempDir dir;
  EXPECT_TRUE(mods::scan_regular_mods(dir / "missing").empty());
  write_file(dir / "file", "x");
  EXPECT_TRUE(mods::scan_regular_mods(dir / "file").empty());
}

// Only the exact endings .jar and .jar.disabled are picked up, so D.JAR, e.jar.DISABLED and the
// .bak file are left out. A jar that cannot be opened as a zip is still reported, as Unreadable.
TEST(ModsFolderScan, JarsAndDisabledJarsInByteOrder) {
  TempDir dir;
  write_mod(dir / "b.jar.disabled", {{"id", "bee"}});
  write_mod(dir / "a.jar", {{"id", "ant"}});
  write_mod(dir / "Z.jar", {{"id", "zed"}});
  write_mod(dir / "D.JAR", {{"id", "upper"}});
  write_mod(dir / "e.jar.DISABLED", {{"id", "upper-disabled"}});
  write_mod(dir / "f.jar.disabled.bak", {{"id", "backup"}});
  write_file(dir / "c.txt", "notes");
  write_file(dir / "not-a-zip.jar", "plain text");

  const auto found = mods::scan_regular_mods(dir.path());
  // An assertion that stops the test, since the lines below index into the result.
  ASSERT_EQ(found.size(), 4u);
  // Byte order puts capital letters before small ones, so Z.jar precedes a.jar.
  EXPECT_EQ(found[0]->path, dir / "Z.jar");
  EXPECT_EQ(found[1]->path, dir / "a.jar");
  EXPECT_EQ(found[1]->id, "ant");
  EXPECT_TRUE(found[1]->enabled);
  EXPECT_EQ(found[2]->path, dir / "b.jar.disabled");
  EXPECT_EQ(found[2]->id, "bee");
  EXPECT_FALSE(found[2]->enabled);
  EXPECT_EQ(found[3]->path, dir / "not-a-zip.jar");
  EXPECT_EQ(found[3]->kind, MetadataKind::Unreadable);
}

TEST(ModsFolderScan, RegularFilesOnlyLeaveLinksUnread) {
  TempDir dir;
  fs::create_directories(dir / "outside");
  fs::create_directories(dir / "mods");
  // Requires a loader of at least 9, so 0.16 would be refused below if this jar were read through
  // either link.
  write_mod(dir / "outside" / "secret.jar", {{"id", "secret"}, {"depends", {{"fabricloader", ">=9"}}}});
  write_mod(dir / "mods" / "real.jar", {{"id", "real"}});
  fs::create_symlink(dir / "outside" / "secret.jar", dir / "mods" / "link.jar");
  fs::create_symlink(dir / "outside" / "secret.jar", dir / "mods" / "link.jar.disabled");
  // A pipe with a jar's name must be skipped by file type, because opening it to read could block.
  ASSERT_EQ(::mkfifo((dir / "mods" / "pipe.jar").c_str(), 0600), 0);
  const auto found = mods::scan_regular_mods(dir / "mods");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->id, "real");
  EXPECT_TRUE(mods::version_suits_mods(dir / "mods", "fabricloader", "0.16")) << "the linked jar says nothing";
  fs::create_directory_symlink(dir / "mods", dir / "linked-mods");
  EXPECT_TRUE(mods::scan_regular_mods(dir / "linked-mods").empty()) << "a link in the folder's place";
}

// Every enabled mod has to accept the version: its depends must be met and its breaks must not
// match. One refusal is enough.
TEST(ModsFolderScan, VersionSuitsEveryEnabledMod) {
  struct Mod {
    std::string file;
    Json meta;
  };
  struct Case {
    const char* name;
    std::vector<Mod> mods;
    std::vector<std::string> suits;
    std::vector<std::string> refused;
  };
  // Accepts every version, so in the case with several mods only b.jar decides.
  const Json any_loader = {{"depends", {{"fabricloader", "*"}}}};
  // Both halves of ">=0.15.3 <0.17" must hold, so 0.16.9 passes and 0.17.0 fails. In a list one
  // matching string is enough: 0.9 meets "<0.10" because the parts compare as numbers, while 0.15
  // meets neither alternative. Under depends an empty list accepts everything, but a list with no
  // strings in it refuses everything. Under breaks an empty list refuses everything.
  const Case cases[] = {
      {"empty folder", {}, {"0.1", "9.9"}, {}},
      {"only disabled mods",
       {{"a.jar.disabled", {{"depends", {{"fabricloader", ">=9"}}}, {"breaks", {{"fabricloader", "*"}}}}}},
       {"0.1"},
       {}},
      {"range", {{"a.jar", {{"depends", {{"fabricloader", ">=0.15.3 <0.17"}}}}}}, {"0.15.3", "0.16.9"}, {"0.15.2", "0.17.0"}},
      {"alternatives", {{"a.jar", {{"depends", {{"fabricloader", {"<0.10", ">=0.16"}}}}}}}, {"0.9", "0.16.1"}, {"0.15"}},
      {"strings among other values", {{"a.jar", {{"depends", {{"fabricloader", {1, ">=0.16"}}}}}}}, {"0.16"}, {"0.15"}},
      {"no string alternative", {{"a.jar", {{"depends", {{"fabricloader", {1, true}}}}}}}, {}, {"0.1", "0.16"}},
      {"empty alternatives", {{"a.jar", {{"depends", {{"fabricloader", Json::array()}}}}}}, {"0.1", "9.9"}, {}},
      {"number, object and null depend on nothing",
       {{"a.jar", {{"depends", {{"fabricloader", 5}}}}},
        {"b.jar", {{"depends", {{"fabricloader", Json::object()}}}}},
        {"c.jar", {{"depends", {{"fabricloader", nullptr}}}}}},
       {"0.1"},
       {}},
      {"another id", {{"a.jar", {{"depends", {{"minecraft", "1.21"}}}}}}, {"0.1"}, {}},
      {"breaks a range", {{"a.jar", {{"breaks", {{"fabricloader", "<0.16"}}}}}}, {"0.16"}, {"0.15.11"}},
      {"breaks with an empty list", {{"a.jar", {{"breaks", {{"fabricloader", Json::array()}}}}}}, {}, {"0.1", "9.9"}},
      {"breaks with a number", {{"a.jar", {{"breaks", {{"fabricloader", 1}}}}}}, {}, {"0.1"}},
      {"breaks with an object", {{"a.jar", {{"breaks", {{"fabricloader", Json::object()}}}}}}, {}, {"0.1"}},
      {"one of several refuses",
       {{"a.jar", any_loader}, {"b.jar", {{"depends", {{"fabricloader", ">=0.16"}}}}}, {"c.jar", any_loader}},
       {"0.16"},
       {"0.15"}},
      {"a disabled mod is skipped, an enabled one is not",
       {{"a.jar.disabled", {{"depends", {{"fabricloader", ">=0.17"}}}}},
        {"b.jar", {{"depends", {{"fabricloader", ">=0.16"}}}}}},
       {"0.16"},
       {"0.15"}},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps the mods of one case from influencing the next.
    TempDir dir;
    for (const Mod& m : c.mods) write_mod(dir / m.file, m.meta);
    for (const auto& v : c.suits) EXPECT_TRUE(mods::version_suits_mods(dir.path(), "fabricloader", v)) << c.name << " / " << v;
    for (const auto& v : c.refused)
      EXPECT_FALSE(mods::version_suits_mods(dir.path(), "fabricloader", v)) << c.name << " / " << v;
  }
  TempDir none;
  // A folder that does not exist holds no mods, so nothing can refuse the version.
  EXPECT_TRUE(mods::version_suits_mods(none / "missing", "fabricloader", "0.1"));
}

TEST(ModsFolderScan, NestedJarsCountLikeTheModsOwnEntries) {
  // This path must equal the name of the zip member written below, since it is how the outer jar
  // points to the inner one.
  const Json jars = Json::array({{{"file", "META-INF/jars/inner.jar"}}});
  // The range "0.16.x" covers 0.16.2 but neither 0.15.9 nor 0.17, so the breaks case refuses only
  // the middle version.
  struct Case {
    const char* name;
    Json inner;
    std::vector<std::string> suits;
    std::vector<std::string> refused;
  } cases[] = {
      {"nested depends", {{"id", "inner"}, {"depends", {{"fabricloader", ">=0.16"}}}}, {"0.16.2"}, {"0.15.9"}},
      {"nested breaks", {{"id", "inner"}, {"breaks", {{"fabricloader", "0.16.x"}}}}, {"0.15.9", "0.17"}, {"0.16.2"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The outer jar's own ">=0.14" accepts every version tried here, so a refusal can only come
    // from the inner jar.
    write_mod(dir / "outer.jar", {{"jars", jars}, {"depends", {{"fabricloader", ">=0.14"}}}},
              {{"META-INF/jars/inner.jar", jar_bytes(c.inner)}});
    for (const auto& v : c.suits) EXPECT_TRUE(mods::version_suits_mods(dir.path(), "fabricloader", v)) << c.name << " / " << v;
    for (const auto& v : c.refused)
      EXPECT_FALSE(mods::version_suits_mods(dir.path(), "fabricloader", v)) << c.name << " / " << v;
    // Disabled, the same jar with its nested requirement is left out.
    fs::rename(dir / "outer.jar", dir / "outer.jar.disabled");
    // The outer jar was the only mod in the folder, so the versions refused a moment ago must now
    // pass.
    for (const auto& v : c.refused) EXPECT_TRUE(mods::version_suits_mods(dir.path(), "fabricloader", v)) << c.name;
  }
}

}  // namespace
