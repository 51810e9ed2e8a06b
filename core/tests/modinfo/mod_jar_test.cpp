/*
 * Drives the jar metadata readers with small archives built on the spot: a test writes members
 * into a temporary directory, reads the file back through the modinfo functions and compares the
 * record or list of ids. Jars inside jars are built from the innermost outwards, since an outer
 * one needs the finished bytes of the inner. Read records are cached by path, size and
 * modification time, so the tests give jars fresh names unless they examine that cache. The tables
 * of cases hold most of the rules: which metadata file wins, which wrong types are dropped, and
 * which limits cut a read short.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/thread_time.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;
using dori::testsupport::ZipMember;
using dori_core::Json;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::read_fabric_mod_json;
using dori_core::modinfo::read_fabric_mod_value;
using dori_core::modinfo::read_nested_jar;
using dori_core::modinfo::read_other_metadata;
using dori_core::modinfo::has_other_client_classes;

using Ids = std::vector<std::string>;

// An archive with no entries: only the end-of-central-directory record
// (libzip removes an archive left empty instead of writing one).
const std::string kEmptyArchive = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// Writes a jar with these members to a fresh name in `dir`.
fs::path jar(const TempDir& dir, const std::vector<ZipMember>& members) {
  // The counter is shared by all tests of the process, so no two jars get the same path and a
  // record cached for one cannot answer for another. It has no lock: jars have to be built from
  // one thread at a time.
  static int count = 0;
  const fs::path path = dir / ("mod-" + std::to_string(++count) + ".jar");
  write_zip(path, members);
  return path;
}

// Goes by way of a file in `dir`, because the bytes of a nested jar are needed as a string that
// can become a member of the next jar.
std::string jar_bytes(const TempDir& dir, const std::vector<ZipMember>& members) { return read_file(jar(dir, members)); }

// Sets the compression method recorded in the central directory for `name`.
void set_central_method(const fs::path& path, const std::string& name, std::uint16_t method) {
  // Walks the central directory headers by their signature, moving past the four signature bytes
  // after each one that has another name. Only the central entry is changed; the method in the
  // member's local header stays as written.
  std::string bytes = read_file(path);
  for (auto at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    // The name length is little-endian, and `<<` binds tighter than `|`, so just the second byte
    // is shifted. The bytes 1B 00 give 27, the length of "META-INF/neoforge.mods.toml". Without
    // the unsigned casts a byte of 0x80 or more could turn negative where char is signed.
    const auto name_length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 28]) |
                                                      static_cast<unsigned char>(bytes[at + 29]) << 8);
    // The fixed part of a central header is 46 bytes long and the name follows it directly.
    if (bytes.compare(at + 46, name_length, name) != 0) continue;
    // Low byte first: method 97 is written as 0x61, 0x00.
    bytes[at + 10] = static_cast<char>(method & 0xFF);
    bytes[at + 11] = static_cast<char>(method >> 8);
    write_file(path, bytes);
    return;
  }
  // FAIL() returns from the function it stands in, which is why this helper returns void. The
  // calling test goes on, though it is marked as failed.
  FAIL() << name << " not found";
}

// Changes one byte of a stored member's content so that its checksum fails.
void corrupt(const fs::path& path, const std::string& content) {
  // The text is searched in the raw file, so the member must be stored without compression, and
  // the first match is the one changed. Flipping bit 0x20 turns 'f' into 'F': the length stays the
  // same, so all offsets in the archive still hold and just the checksum disagrees.
  std::string bytes = read_file(path);
  const auto at = bytes.find(content);
  ASSERT_NE(at, std::string::npos);
  bytes[at] ^= 0x20;
  write_file(path, bytes);
}

// Gives the kinds as words, so that a failed comparison prints names instead of numbers. The
// switch has no default, which lets a compiler warn when an enumerator is added but not listed
// here.
const char* kind_name(MetadataKind kind) {
  switch (kind) {
    case MetadataKind::Fabric: return "Fabric";
    case MetadataKind::Unreadable: return "Unreadable";
    case MetadataKind::Forge: return "Forge";
    case MetadataKind::NeoForge: return "NeoForge";
    case MetadataKind::Quilt: return "Quilt";
    case MetadataKind::NoMetadata: return "NoMetadata";
  }
  return "?";
}

// The order of precedence is Fabric, NeoForge, Forge, Quilt, whatever the order of the members in
// the archive. A fabric.mod.json that is present but unusable ends the search with NoMetadata
// instead of handing over to the next format. One that exceeds the size limit is treated as
// absent, so there mods.toml decides.
TEST(ModJarScan, KindFollowsTheMetadataFiles) {
  const std::string fabric = R"({"id": "x"})";
  const std::string toml = "modId = \"x\"\n";
  // Valid JSON padded with 5 MiB of spaces, so that nothing but its size can rule it out.
  const std::string huge_fabric = "{\"id\": \"x\"" + std::string(5 << 20, ' ') + "}";
  struct Case {
    const char* label;
    std::vector<ZipMember> members;
    MetadataKind want;
  } cases[] = {
      {"fabric wins over forge", {{"fabric.mod.json", fabric}, {"META-INF/mods.toml", toml}}, MetadataKind::Fabric},
      {"fabric array is no metadata, not forge",
       {{"fabric.mod.json", "[1, 2]"}, {"META-INF/mods.toml", toml}},
       MetadataKind::NoMetadata},
      {"broken fabric is no metadata, not quilt",
       {{"quilt.mod.json", "{}"}, {"fabric.mod.json", "{'id': 1}"}},
       MetadataKind::NoMetadata},
      {"neoforge before forge",
       {{"META-INF/mods.toml", toml}, {"META-INF/neoforge.mods.toml", toml}},
       MetadataKind::NeoForge},
      {"forge before quilt", {{"quilt.mod.json", "{}"}, {"META-INF/mods.toml", toml}}, MetadataKind::Forge},
      {"quilt alone", {{"quilt.mod.json", "{}"}}, MetadataKind::Quilt},
      {"names compare exactly",
       {{"Fabric.mod.json", fabric}, {"meta-inf/mods.toml", toml}, {"x/quilt.mod.json", "{}"}},
       MetadataKind::NoMetadata},
      {"only classes", {{"a/B.class", "cafe"}}, MetadataKind::NoMetadata},
      {"fabric.mod.json over the size limit counts as missing",
       {{"META-INF/mods.toml", toml}, {"fabric.mod.json", huge_fabric}},
       MetadataKind::Forge},
      {"nesting too deep for a record",
       {{"fabric.mod.json", "{\"depends\": " + std::string(100000, '[') + std::string(100000, ']') + "}"}},
       MetadataKind::NoMetadata},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto mod = read_fabric_mod_json(jar(dir, c.members), true);
    EXPECT_STREQ(kind_name(mod->kind), kind_name(c.want));
    // Records of the other kinds stay bare, even where the members include a class file, as in
    // "only classes", or a readable id under a wrongly spelled name.
    if (c.want != MetadataKind::Fabric) {
      EXPECT_FALSE(mod->id.has_value());
      EXPECT_TRUE(mod->packages.empty());
    }
  }
}

// The same deep text is used for both formats, so one jar covers the Fabric readers and the Quilt
// branch of read_other_metadata. The expected outcome is an ordinary "nothing found" from all
// three, not a crash from recursion.
TEST(ModJarScan, DeeplyNestedMetadataReadsAsNone) {
  TempDir dir;
  const std::string deep = dori::testsupport::deep_member("depends", dori::testsupport::kDeepLevels);
  const fs::path path = jar(dir, {{"fabric.mod.json", deep}, {"quilt.mod.json", deep}});
  dori::testsupport::run_on_worker([&] {
    EXPECT_EQ(read_fabric_mod_json(path, true)->kind, MetadataKind::NoMetadata);
    EXPECT_FALSE(read_fabric_mod_value(path).has_value());
    EXPECT_EQ(read_other_metadata(path, std::nullopt), Ids{});
  });
}

// Something that cannot be opened as an archive still yields a record, with its path and enabled
// flag filled in, so callers never have to handle a null result for these inputs.
TEST(ModJarScan, FilesThatAreNoArchiveAreUnreadable) {
  TempDir dir;
  write_file(dir / "empty.jar", kEmptyArchive);
  write_file(dir / "zero.jar", "");
  write_file(dir / "text.jar", "just some text, not a zip file\n");
  fs::create_directories(dir / "folder.jar");
  // Nobody writes to this pipe. A plain blocking open for reading would wait forever, so a reader
  // that tries one shows up here as a hang, not as a failed check.
  ASSERT_EQ(::mkfifo((dir / "pipe.jar").c_str(), 0600), 0);
  for (const char* name : {"empty.jar", "zero.jar", "text.jar", "folder.jar", "pipe.jar", "missing.jar"}) {
    SCOPED_TRACE(name);
    const auto mod = read_fabric_mod_json(dir / name, false);
    EXPECT_EQ(mod->kind, MetadataKind::Unreadable);
    EXPECT_EQ(mod->path, dir / name);
    EXPECT_FALSE(mod->enabled);
    // None of the other readers waits on the pipe or fails.
    EXPECT_FALSE(read_fabric_mod_value(dir / name).has_value());
    // The known id does not depend on the archive: it is returned along with its hyphen form,
    // "a_b" giving "a-b", while the unreadable file adds nothing.
    EXPECT_EQ(read_other_metadata(dir / name, "a_b"), (Ids{"a_b", "a-b"}));
    EXPECT_FALSE(has_other_client_classes(dir / name));
  }
}

// A member of the wrong type costs only itself, not the record: the array in "conflicts" becomes
// an empty object, and 7 is dropped from "provides". "mixins" takes plain strings and the text
// under "config" of an object, so 3 and {"config": 4} vanish. The comma before the closing brace
// makes the text invalid JSON, so it also has to pass through the lenient parser.
TEST(ModJarScan, FieldsOfFabricModJson) {
  TempDir dir;
  const auto path = jar(dir, {{"fabric.mod.json", R"({
    "schemaVersion": 1,
    "id": "sodium",
    "version": 2,
    "name": null,
    "environment": "client",
    "depends": {"minecraft": ["1.21", "1.21.1"], "fabricloader": ">=0.15.0"},
    "breaks": {"optifabric": "*"},
    "conflicts": ["not", "an", "object"],
    "provides": ["sodium-api", 7, "sodium_legacy"],
    "mixins": ["sodium.mixins.json", {"config": "sodium.client.mixins.json", "environment": "client"}, 3,
               {"config": 4}],
    "unknown": {"id": "ignored"},
  })"}});
  const auto mod = read_fabric_mod_json(path, true);
  EXPECT_EQ(mod->kind, MetadataKind::Fabric);
  EXPECT_EQ(mod->path, path);
  EXPECT_TRUE(mod->enabled);
  EXPECT_EQ(mod->id, "sodium");
  EXPECT_EQ(mod->version, "2");
  EXPECT_FALSE(mod->name.has_value());
  EXPECT_EQ(mod->environment, "client");
  // Comparing the dumped text also checks the order of members: minecraft stays ahead of
  // fabricloader as written, where a sorted container would swap them.
  EXPECT_EQ(mod->depends.dump(), R"({"minecraft":["1.21","1.21.1"],"fabricloader":">=0.15.0"})");
  EXPECT_EQ(mod->breaks, Json::parse(R"({"optifabric": "*"})"));
  EXPECT_EQ(mod->conflicts, Json::object());
  EXPECT_EQ(mod->provides, (Ids{"sodium-api", "sodium_legacy"}));
  EXPECT_EQ(mod->mixins, (Ids{"sodium.mixins.json", "sodium.client.mixins.json"}));
  EXPECT_TRUE(mod->nested.empty());
}

// Numbers and booleans are turned into text, while null, arrays and objects leave the field unset.
// No field is required: a file without an id is still a Fabric record.
TEST(ModJarScan, ScalarFieldsReadAsText) {
  struct Case {
    const char* json;
    // An empty pair of braces in the table means an unset optional, which differs from an empty
    // string.
    std::optional<std::string> id, name, version, environment;
  } cases[] = {
      {R"({"id": 5, "name": true, "version": 1.5, "environment": "*"})", "5", "true", "1.5", "*"},
      {R"({"id": ["a"], "name": {"x": 1}, "version": null})", {}, {}, {}, {}},
      {R"({"depends": [], "breaks": "x"})", {}, {}, {}, {}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto mod = read_fabric_mod_json(jar(dir, {{"fabric.mod.json", c.json}}), true);
    EXPECT_EQ(mod->kind, MetadataKind::Fabric);
    EXPECT_EQ(mod->id, c.id);
    EXPECT_EQ(mod->name, c.name);
    EXPECT_EQ(mod->version, c.version);
    EXPECT_EQ(mod->environment, c.environment);
    EXPECT_EQ(mod->depends, Json::object());
    EXPECT_EQ(mod->breaks, Json::object());
  }
}

// These fields are stricter than id or version: the number 5 is not turned into "5" but ignored.
// Text is kept untrimmed, as " Fast " shows. Authors may be strings or objects with a text "name";
// other elements are skipped one by one, and a bare string in place of the list gives no authors.
TEST(ModJarScan, DescriptionIconAndAuthorsOnlyFromTexts) {
  struct Case {
    const char* json;
    std::optional<std::string> description, icon;
    Ids authors;
  } cases[] = {
      {R"({"description": " Fast ", "icon": "assets/x/icon.png", "authors": ["A", {"name": "B"}, 3, {"name": 4}, {}]})",
       " Fast ", "assets/x/icon.png", {"A", "B"}},
      {R"({"description": 5, "icon": {"64": "icon.png"}, "authors": "A"})", {}, {}, {}},
      {R"({"authors": []})", {}, {}, {}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto mod = read_fabric_mod_json(jar(dir, {{"fabric.mod.json", c.json}}), true);
    EXPECT_EQ(mod->description, c.description);
    EXPECT_EQ(mod->icon, c.icon);
    EXPECT_EQ(mod->authors, c.authors);
  }
}

// The limit is inclusive and counts content bytes: "PNGBYTES" has 8, so a limit of 8 returns it
// and 7 returns nothing, not a shortened text. A leading slash makes a different name.
TEST(ModJarScan, OneEntryByExactNameWithinTheLimit) {
  TempDir dir;
  const auto path = jar(dir, {{"assets/m/icon.png", "PNGBYTES"}, {"big.bin", std::string(100, 'x')}});
  EXPECT_EQ(dori_core::modinfo::read_jar_entry(path, "assets/m/icon.png", 8), "PNGBYTES");
  EXPECT_FALSE(dori_core::modinfo::read_jar_entry(path, "assets/m/icon.png", 7));
  EXPECT_FALSE(dori_core::modinfo::read_jar_entry(path, "/assets/m/icon.png", 100));
  EXPECT_FALSE(dori_core::modinfo::read_jar_entry(dir / "missing.jar", "big.bin", 100));
}

// The lone byte E9 is not valid UTF-8, so the record gets U+FFFD in its place, which is EF BF BD
// when encoded. A mod with one badly encoded letter thus keeps its id and kind.
TEST(ModJarScan, InvalidUtf8IsReplacedNotRefused) {
  TempDir dir;
  const auto path = jar(dir, {{"fabric.mod.json", "{\"id\": \"x\", \"name\": \"Caf\xE9\"}"}});
  const auto mod = read_fabric_mod_json(path, true);
  EXPECT_EQ(mod->kind, MetadataKind::Fabric);
  EXPECT_EQ(mod->name, "Caf\xEF\xBF\xBD");
  // The whole-file reader wants valid text.
  EXPECT_FALSE(read_fabric_mod_value(path).has_value());
}

// A package is made of at most the first three folders of a class entry, joined by dots:
// com/a/b/c/d/e/F.class and com/a/b/E.class both give com.a.b, and the set merges them. Shorter
// paths are used whole, as in net.q and z. Classes at the root, with or without a leading slash,
// name no package; neither do folder entries or other file types.
TEST(ModJarScan, PackagesOfClassEntries) {
  TempDir dir;
  const std::vector<ZipMember> classes = {
      {"com/a/b/c/D.class", "x"}, {"com/a/b/E.class", "x"}, {"F.class", "x"},      {"/G.class", "x"},
      {"org/x/Y.txt", "x"},       {"com/a/", ""},           {"net/q/Z.class", "x"}, {"com/a/b/c/d/e/F.class", "x"},
      {"z/Last.class", "x"},
  };
  auto with_fabric = classes;
  with_fabric.push_back({"fabric.mod.json", R"({"id": "p"})"});
  EXPECT_EQ(read_fabric_mod_json(jar(dir, with_fabric), true)->packages,
            (std::set<std::string>{"com.a.b", "net.q", "z"}));
  // Only a Fabric record keeps them.
  auto with_forge = classes;
  with_forge.push_back({"META-INF/mods.toml", ""});
  EXPECT_TRUE(read_fabric_mod_json(jar(dir, with_forge), true)->packages.empty());
}

// Of eleven elements in "jars" just one passes. It must be an object whose "file" is a text
// starting with exactly META-INF/jars/ and ending in .jar, and the member must exist and be a
// Fabric jar with an id. The members at the refused paths lib/, JARS/ and .txt hold the same good
// bytes as the accepted one, so only the path can be what rules them out.
TEST(ModJarNested, ReadsListedJarsThatHaveAnId) {
  TempDir dir;
  // The class entry would give the package com.inner.lib if this jar were scanned from disk; as a
  // nested record its packages must stay empty.
  const std::string inner = jar_bytes(dir, {{"fabric.mod.json", R"({"id": "inner", "version": "1.0"})"},
                                            {"com/inner/lib/x/Y.class", "x"}});
  const std::string no_id = jar_bytes(dir, {{"fabric.mod.json", R"({"name": "anonymous"})"}});
  const std::string forge = jar_bytes(dir, {{"META-INF/mods.toml", "modId = \"f\""}});
  const auto path = jar(dir, {{"fabric.mod.json", R"({"id": "outer", "jars": [
                                  {"file": "META-INF/jars/no-id.jar"},
                                  {"file": "lib/inner.jar"},
                                  {"file": "META-INF/jars/inner.txt"},
                                  {"file": "META-INF/jars/forge.jar"},
                                  {"file": "META-INF/jars/missing.jar"},
                                  {"file": "META-INF/jars/broken.jar"},
                                  {"file": 5}, "META-INF/jars/inner.jar", {"path": "META-INF/jars/inner.jar"},
                                  {"file": "META-INF/jars/inner.jar"},
                                  {"file": "META-INF/JARS/inner.jar"}]})"},
                              {"META-INF/jars/inner.jar", inner},
                              {"META-INF/jars/no-id.jar", no_id},
                              {"META-INF/jars/forge.jar", forge},
                              {"META-INF/jars/broken.jar", "not a zip"},
                              {"META-INF/JARS/inner.jar", inner},
                              {"META-INF/jars/inner.txt", inner},
                              {"lib/inner.jar", inner}});
  const auto mod = read_fabric_mod_json(path, false);
  // ASSERT, not EXPECT, because the next line indexes the vector and must not run when it is
  // empty.
  ASSERT_EQ(mod->nested.size(), 1u);
  const ModInfo& nested = mod->nested[0];
  EXPECT_EQ(nested.id, "inner");
  EXPECT_EQ(nested.version, "1.0");
  EXPECT_EQ(nested.kind, MetadataKind::Fabric);
  EXPECT_EQ(nested.path, path) << "a nested record names the jar on disk";
  EXPECT_FALSE(nested.enabled) << "inherited from the outer jar";
  EXPECT_TRUE(nested.packages.empty());
}

// Depth is counted from the file on disk, which is level 0; jars at levels 1 to 3 are read and the
// one at level 4 is not.
TEST(ModJarNested, ChainIsFollowedThreeLevelsBelowTheFile) {
  TempDir dir;
  // level4 inside level3 inside level2 inside level1 inside the jar on disk.
  std::string bytes;
  // Runs from 4 down to 1, because each jar packs the finished bytes of the level below it.
  for (int level = 4; level >= 1; --level) {
    const std::string id = "level" + std::to_string(level);
    std::vector<ZipMember> members = {{"fabric.mod.json", R"({"id": ")" + id + R"(", "jars": [{"file": "META-INF/jars/next.jar"}]})"}};
    // The innermost jar has nothing to pack. It lists next.jar all the same, which would be a
    // missing member if anyone looked.
    if (!bytes.empty()) members.push_back({"META-INF/jars/next.jar", bytes});
    bytes = jar_bytes(dir, members);
  }
  const auto mod = read_fabric_mod_json(jar(dir, {{"fabric.mod.json", R"({"id": "top", "jars": [{"file": "META-INF/jars/next.jar"}]})"},
                                                  {"META-INF/jars/next.jar", bytes}}),
                                        true);
  // Points into the tree owned by `mod`, which has to stay alive during the walk.
  const ModInfo* at = mod.get();
  for (const char* id : {"level1", "level2", "level3"}) {
    ASSERT_EQ(at->nested.size(), 1u) << "below " << at->id.value_or("?");
    at = &at->nested[0];
    EXPECT_EQ(at->id, id);
  }
  EXPECT_TRUE(at->nested.empty()) << "level4 is not read";

  // Read on its own at the deepest level, a jar's "jars" are ignored; one
  // level up they are followed.
  const std::string level3 = jar_bytes(dir, {{"fabric.mod.json", R"({"id": "l3", "jars": [{"file": "META-INF/jars/l4.jar"}]})"},
                                             {"META-INF/jars/l4.jar", jar_bytes(dir, {{"fabric.mod.json", R"({"id": "l4"})"}})}});
  // The last argument is the depth of the jar being read. At 3 the limit is reached and "jars" is
  // ignored; at 2 there is room for one more level, so l4 is found.
  EXPECT_TRUE(read_nested_jar("/outer.jar", true, level3, 3).nested.empty());
  EXPECT_EQ(read_nested_jar("/outer.jar", true, level3, 2).nested.size(), 1u);
}

TEST(ModJarNested, ListingOneJarOverAndOverStopsAtTheBudget) {
  TempDir dir;
  // Every level lists the same nested jar 200 times: 200^3 reads unbounded.
  std::string jars = "[";
  // The comma goes in front of every element but the first, so the list has no trailing one.
  for (int i = 0; i < 200; ++i) jars += std::string(i ? "," : "") + R"({"file": "META-INF/jars/x.jar"})";
  jars += "]";
  std::string bytes = jar_bytes(dir, {{"fabric.mod.json", R"({"id": "leaf"})"}});
  // Three wraps around the leaf, plus the jar on disk, put the leaf at level 4, which the depth
  // limit leaves out. Three levels of 200 entries each remain, and the depth limit alone does
  // nothing against those.
  for (int level = 0; level < 3; ++level)
    bytes = jar_bytes(dir, {{"fabric.mod.json", R"({"id": "n", "jars": )" + jars + "}"}, {"META-INF/jars/x.jar", bytes}});
  const auto start = dori::testsupport::thread_time();
  const auto mod = read_fabric_mod_json(jar(dir, {{"fabric.mod.json", R"({"id": "top", "jars": )" + jars + "}"},
                                                  {"META-INF/jars/x.jar", bytes}}),
                                        true);
  std::size_t read = 0;
  // A lambda cannot refer to itself by name, so it receives itself as `self`. The return type has
  // to be spelled out, as it cannot be deduced before the recursive call uses it. The top record
  // is not counted, only those below it.
  const auto count = [&](const auto& self, const ModInfo& m) -> void {
    for (const ModInfo& n : m.nested) {
      ++read;
      self(self, n);
    }
  };
  count(count, *mod);
  EXPECT_EQ(mod->id, "top");
  // The first level has at most 200 records, so a larger count proves that reading went on below
  // it before the budget ran out.
  EXPECT_GT(read, 200u) << "the first level is read whole";
  EXPECT_LE(read, 2048u);
  // The read count above is the budget; the time only catches a blow-up. The
  // sanitized build alone takes about 15 s of processor time here.
  EXPECT_LT(dori::testsupport::thread_time() - start, std::chrono::seconds(120));
}

// Called directly, the nested reader returns a record for any bytes and reports the outcome in its
// kind; leaving useless jars out is done where the outer jar collects its list. The path and
// enabled flag are those passed in. The last case is valid JSON but not an object, and as on disk
// it does not fall back to mods.toml.
TEST(ModJarNested, BytesThatAreNoUsableArchive) {
  TempDir dir;
  struct Case {
    const char* label;
    std::string bytes;
    MetadataKind want;
  } cases[] = {
      {"not a zip", "PK but not really", MetadataKind::Unreadable},
      {"no bytes", "", MetadataKind::Unreadable},
      {"no entries", kEmptyArchive, MetadataKind::Unreadable},
      {"quilt only", jar_bytes(dir, {{"quilt.mod.json", "{}"}}), MetadataKind::Quilt},
      {"fabric string", jar_bytes(dir, {{"fabric.mod.json", "\"x\""}, {"META-INF/mods.toml", ""}}),
       MetadataKind::NoMetadata},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ModInfo mod = read_nested_jar("/mods/outer.jar", false, c.bytes, 1);
    EXPECT_EQ(mod.kind, c.want);
    EXPECT_EQ(mod.path, "/mods/outer.jar");
    EXPECT_FALSE(mod.enabled);
  }
}

TEST(ModJarNested, JarOverTheSizeLimitIsLeftOut) {
  TempDir dir;
  const std::string fabric = R"({"id": "big"})";
  // 65 MiB of zeros stored in the nested jar.
  const std::string big = jar_bytes(dir, {{"fabric.mod.json", fabric}, {"pad.bin", std::string(65 << 20, '\0'), 0, true}});
  // The same metadata without the padding, as a counter-check that size alone makes the
  // difference.
  const std::string small = jar_bytes(dir, {{"fabric.mod.json", fabric}});
  // The pairs hold pointers, so the large string is not copied into the list. Both counts are
  // written as unsigned, since the elements of a braced list in a range-for must share one type.
  for (const auto& [inner, want] : {std::pair{&big, 0u}, std::pair{&small, 1u}}) {
    const auto mod = read_fabric_mod_json(jar(dir, {{"fabric.mod.json", R"({"id": "o", "jars": [{"file": "META-INF/jars/b.jar"}]})"},
                                                    {"META-INF/jars/b.jar", *inner, 0, true}}),
                                          true);
    EXPECT_EQ(mod->nested.size(), want);
  }
}

TEST(ModJarCache, SameRecordUntilSizeOrTimeChanges) {
  TempDir dir;
  const fs::path path = dir / "m.jar";
  write_zip(path, {{"fabric.mod.json", R"({"id": "one"})"}});
  const auto first = read_fabric_mod_json(path, true);
  // This compares pointers, not contents: the second call has to hand back the very same record.
  EXPECT_EQ(read_fabric_mod_json(path, true), first) << "an unchanged jar is not read again";

  // Only the nanoseconds of the modification time change.
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // utimensat expects the access time first and the modification time second.
  timespec times[2] = {st.st_atim, st.st_mtim};
  // tv_nsec must stay below one second, so 999999999 wraps around to 0 instead of becoming an
  // invalid value.
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto touched = read_fabric_mod_json(path, true);
  // `first` still holds its record, so the new one cannot happen to sit at the same address, and
  // different pointers do mean a fresh read.
  EXPECT_NE(touched, first);
  EXPECT_EQ(touched->id, "one");
  EXPECT_EQ(read_fabric_mod_json(path, true), touched);

  // New content of another size with the old modification time.
  write_zip(path, {{"fabric.mod.json", R"({"id": "two", "name": "Two"})"}});
  // Puts back the time the cached record was read with. Without this the write itself would change
  // the time, and a cache that ignores the size would pass unnoticed.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(read_fabric_mod_json(path, true)->id, "two");

  // Unreadable jars are kept too, under the same rule.
  write_file(dir / "text.jar", "text");
  const auto unreadable = read_fabric_mod_json(dir / "text.jar", true);
  EXPECT_EQ(read_fabric_mod_json(dir / "text.jar", true), unreadable);
}

// The link and its target get separate records, because a record carries the path it was asked
// for; sharing one would report the wrong path to one of the callers.
TEST(ModJarCache, LinkIsReadThroughAndKeyedByItsOwnPath) {
  TempDir dir;
  const fs::path target = dir / "real.jar";
  write_zip(target, {{"fabric.mod.json", R"({"id": "real"})"}});
  fs::create_symlink(target, dir / "link.jar");
  const auto via_link = read_fabric_mod_json(dir / "link.jar", true);
  EXPECT_EQ(via_link->id, "real");
  EXPECT_EQ(via_link->path, dir / "link.jar");
  EXPECT_NE(read_fabric_mod_json(target, true), via_link);
  fs::remove(dir / "link.jar");
  // The link now points at a file that does not exist. The record cached for the same path must
  // not be served any more, or a vanished mod would still look readable.
  fs::create_symlink(dir / "gone.jar", dir / "link.jar");
  EXPECT_EQ(read_fabric_mod_json(dir / "link.jar", true)->kind, MetadataKind::Unreadable);
}

// Unlike the record reader, this one accepts any JSON type at the top and keeps unknown keys. It
// shares the lenient parsing, so a byte order mark or a trailing comma does no harm, and the size
// limit, which turns down "{}" followed by 5 MiB of spaces.
TEST(FabricModValue, WholeDocumentOfAnyType) {
  TempDir dir;
  struct Case {
    const char* label;
    std::vector<ZipMember> members;
    const char* want;  // nullptr: nothing
  } cases[] = {
      {"object with unknown keys", {{"fabric.mod.json", R"({"id": "a", "custom": {"k": [1]},})"}},
       R"({"id": "a", "custom": {"k": [1]}})"},
      {"array", {{"fabric.mod.json", "\xEF\xBB\xBF[1, 2]"}}, "[1, 2]"},
      {"missing", {{"quilt.mod.json", "{}"}}, nullptr},
      {"not json", {{"fabric.mod.json", "id = 1"}}, nullptr},
      {"too large", {{"fabric.mod.json", "{}" + std::string(5 << 20, ' ')}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto value = read_fabric_mod_value(jar(dir, c.members));
    if (c.want == nullptr) {
      EXPECT_FALSE(value.has_value());
    } else {
      ASSERT_TRUE(value.has_value());
      EXPECT_EQ(*value, Json::parse(c.want));
    }
  }
}

// The known id comes first, then those of the NeoForge toml, the Forge toml and quilt.mod.json,
// without repeats. A "neoforge" entry and empty ids are dropped. In toml, modId must be the first
// thing on its line apart from white space, in that exact case and with double quotes; the quoted
// value may run over a line break.
TEST(OtherMetadata, IdsInOrderWithHyphenVariantsCutToFour) {
  struct Case {
    const char* label;
    // The id the caller already has, or unset; it takes one of the four places.
    std::optional<std::string> known;
    std::vector<ZipMember> members;
    // Hyphen forms follow after all plain ids, so they are the first to go in the cut: k, x_1, x_2
    // and x_3 fill the four places and x-1 no longer fits. A form already in the list is not added
    // again, so "a-b" with "a_b" stays at two.
    Ids want;
  } cases[] = {
      {"known id, forge ids, quilt id",
       "my_mod",
       {{"META-INF/mods.toml", "[[mods]]\nmodId=\"my_mod\"\n[[dependencies.my_mod]]\n  modId = \"forge\"\n"
                               "[[dependencies.my_mod]]\n\tmodId\t=\t\"minecraft\"\n"},
        {"quilt.mod.json", R"({"quilt_loader": {"id": "other_mod"}})"}},
       {"my_mod", "other_mod", "my-mod", "other-mod"}},
      {"neoforge toml before forge toml",
       {},
       {{"META-INF/mods.toml", "[[mods]]\nmodId=\"from_forge\""},
        {"META-INF/neoforge.mods.toml", "[[mods]]\nmodId=\"neo\"\n[[mods]]\nmodId=\"neoforge\""}},
       {"neo", "from_forge", "from-forge"}},
      {"five before the cut",
       "k",
       {{"META-INF/mods.toml", "[[mods]]\nmodId=\"x_1\"\nmodId=\"x_2\"\nmodId=\"x_3\"\nmodId=\"x_1\""}},
       {"k", "x_1", "x_2", "x_3"}},
      {"variant already present", "a-b", {{"META-INF/mods.toml", "[[mods]]\nmodId = \"a_b\""}}, {"a-b", "a_b"}},
      {"only lines that start with modId",
       {},
       {{"META-INF/mods.toml", "[[mods]]\n# modId = \"comment\"\nmodIdx = \"x\"\nmodId = \"\"\nmodid = \"lower\"\n"
                               "key = 1 modId = \"inline\"\r\n \x0B\f\rmodId = \"crlf\"\r\n"
                               "modId = 'single'\nmodId = \"two\nlines\""}},
       {"crlf", "two\nlines"}},
      {"quilt id as text",
       {},
       {{"quilt.mod.json", "// hand-written\n{\"quilt_loader\": {\"id\": 12,},}"}},
       {"12"}},
      {"quilt without a usable id",
       "k",
       {{"quilt.mod.json", R"({"quilt_loader": {"id": null}, "id": "top"})"}},
       {"k"}},
      {"quilt loader not an object", {}, {{"quilt.mod.json", R"({"quilt_loader": "q"})"}}, {}},
      {"quilt text not UTF-8", {}, {{"quilt.mod.json", "{\"quilt_loader\": {\"id\": \"q\xFF\"}}"}}, {}},
      {"toml text with invalid UTF-8 is replaced",
       {},
       {{"META-INF/mods.toml", "[[mods]]\nmodId = \"caf\xE9\""}},
       {"caf\xEF\xBF\xBD"}},
      {"toml over the size limit stops the look",
       "k",
       {{"META-INF/neoforge.mods.toml", std::string(5 << 20, '#')},
        {"META-INF/mods.toml", "[[mods]]\nmodId = \"b\""},
        {"quilt.mod.json", R"({"quilt_loader": {"id": "q"}})"}},
       {"k"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(read_other_metadata(jar(dir, c.members), c.known), c.want);
  }
}

// Only the [[mods]] tables name the jar's own mods: the ids in dependency
// tables, at the top level and inside multi-line strings are other mods'.
TEST(OtherMetadata, TomlIdsOnlyFromModsTables) {
  // The literal needs its own delimiter, since the version range "[1,)" contains the two
  // characters that would end a plain raw string. Within the text, headers inside the ''' string
  // must neither close the current table nor open a new one, [mods.extra] does close it, and [[
  // mods ]] counts despite its inner spaces and the comment behind it.
  static constexpr char kSodium[] = R"toml(modLoader = "javafml"
loaderVersion = "[1,)"
modId = "top_level"

[[mods]]
modId = "sodium"
displayName = "Sodium"
description = '''
Renders faster.
[Client only]
[[mods]]
modId = "in_description"
'''
authors = "someone"

[[dependencies.sodium]]
modId = "minecraft"
type = "required"

[[dependencies.sodium]]
  modId = "embeddium"
  type = "incompatible"

[mods.extra]
modId = "in_subtable"

  [[ mods ]] # the second mod
modId = "sodium_extra"

[[dependencies.sodium_extra]]
modId = "iris"
[[dependencies.sodium_extra]]
modId = "fusion"
)toml";
  // With CRLF line ends a carriage return is left behind each header; the headers must still be
  // recognised, or "create" would be lost.
  static constexpr char kCreate[] = "[[mods]]\r\nmodId=\"create\"\r\n[[dependencies.create]]\r\nmodId=\"flywheel\"\r\n";
  TempDir dir;
  EXPECT_EQ(read_other_metadata(jar(dir, {{"META-INF/mods.toml", kSodium}}), std::nullopt),
            (Ids{"sodium", "sodium_extra", "sodium-extra"}));
  EXPECT_EQ(read_other_metadata(jar(dir, {{"META-INF/neoforge.mods.toml", kCreate}}), std::nullopt), Ids{"create"});
}

// Two failures with different outcomes: an entry that cannot be opened is skipped and the search
// continues, while one that opens but cannot be read ends it, keeping the ids found so far.
TEST(OtherMetadata, UnopenableTomlIsPassedOverUnreadableOneStops) {
  TempDir dir;
  // Both toml members are stored uncompressed, so that corrupt() can find the text "forge_toml" in
  // the file.
  const std::vector<ZipMember> members = {{"META-INF/neoforge.mods.toml", "[[mods]]\nmodId = \"neo_toml\"", 0, true},
                                          {"META-INF/mods.toml", "[[mods]]\nmodId = \"forge_toml\"", 0, true},
                                          {"quilt.mod.json", R"({"quilt_loader": {"id": "q"}})"}};
  // A compression method the reader does not know: the entry cannot be opened.
  const auto unknown_method = jar(dir, members);
  set_central_method(unknown_method, "META-INF/neoforge.mods.toml", 97);
  EXPECT_EQ(read_other_metadata(unknown_method, std::nullopt), (Ids{"forge_toml", "q", "forge-toml"}));

  // A failed checksum: the entry opens but its content cannot be read.
  const auto bad_checksum = jar(dir, members);
  // The NeoForge toml is read before the damaged one, so its id survives; quilt.mod.json comes
  // later and "q" is never reached.
  corrupt(bad_checksum, "forge_toml");
  EXPECT_EQ(read_other_metadata(bad_checksum, std::nullopt), (Ids{"neo_toml", "neo-toml"}));
}

// A match needs the whole folder prefix with its closing slash, at the very start of the name and
// in the same case. A longer folder name, a file of that name or the same folder further down does
// not count. An entry for the folder itself is enough, even with no class in it.
TEST(OtherClients, FolderPrefixesOfOtherClients) {
  struct Case {
    std::vector<ZipMember> members;
    bool want;
  } cases[] = {
      {{{"fabric.mod.json", "{}"}, {"gg/dawn/Client.class", "x"}}, true},
      {{{"com/moonsworth/", ""}}, true},
      {{{"net/digitalingot/feather/A.class", "x"}}, true},
      {{{"gg/dawnx/Client.class", "x"}, {"gg/dawn.class", "x"}}, false},
      {{{"x/gg/dawn/A.class", "x"}, {"Net/digitalingot/A.class", "x"}, {"com/moonsworth", "x"}}, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // These cases have no label, so the name of the last member identifies them.
    SCOPED_TRACE(c.members.back().name);
    EXPECT_EQ(has_other_client_classes(jar(dir, c.members)), c.want);
  }
}

TEST(ModJarScan, ThreadsScanningTogetherAgreeOnTheRecord) {
  TempDir dir;
  std::vector<fs::path> jars;
  // All jars are written before the first thread starts, as jar() must not be called from several
  // threads at once.
  for (int i = 0; i < 8; ++i) jars.push_back(jar(dir, {{"fabric.mod.json", R"({"id": "m)" + std::to_string(i) + "\"}"}}));
  std::vector<std::thread> threads;
  // Sized up front and never grown, so the references held by the threads stay valid. Each thread
  // appends to its own vector, which is why no lock is needed.
  std::vector<std::vector<dori_core::modinfo::ModInfoPtr>> seen(4);
  for (auto& out : seen) {
    threads.emplace_back([&jars, &out] {
      for (int round = 0; round < 3; ++round)
        for (const auto& path : jars) out.push_back(read_fabric_mod_json(path, true));
    });
  }
  // The vectors may be read only after all threads have finished writing to them.
  for (auto& t : threads) t.join();
  for (const auto& out : seen) {
    // Each thread goes through the 8 jars three times in the same order, so the index modulo 8
    // names the jar: record 10 is from the second round and must be "m2".
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i]->id, "m" + std::to_string(i % jars.size()));
  }
}

}  // namespace
