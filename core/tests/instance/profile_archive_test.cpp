/*
 * Tests importing a mod profile from a ZIP archive: which folder an entry lands in, how the
 * exported metadata is parsed and written, and what a finished or failed import leaves on disk.
 * The table tests call the path mapping and the parser directly, while the fixture tests write a
 * small archive to one temporary folder, import it into another, then compare the result, the
 * error text and the files found there. Archives that the writer would not produce are made by
 * patching the finished bytes, so the patch has to come after writing and before importing.
 */
#include "dori/core/instance/profile_archive.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::FakeClock;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::instance::ExportedMetadata;
using dori_core::instance::Instance;
namespace archive = dori_core::instance::archive;
using dori::testsupport::Files;

using Member = dori::testsupport::ZipMember;
using dori::testsupport::write_zip;

// Writes the value lowest byte first, as ZIP headers store numbers: 100 becomes 64 00 00 00 in
// hex. The four bytes must already exist, since nothing here grows the string.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Makes every header of the archive declare `size` uncompressed bytes.
void declare_size(const fs::path& path, std::uint32_t size) {
  std::string bytes = read_file(path);
  // The uncompressed size sits 22 bytes into a local file header and 24 bytes into a central
  // directory header. Both are patched so that the two copies agree. The explicit length 4 fixes
  // how much of each literal is the signature.
  for (auto [signature, offset] : {std::pair{std::string("PK\x03\x04", 4), 22}, {std::string("PK\x01\x02", 4), 24}}) {
    for (auto at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
      put_u32(bytes, at + offset, size);
  }
  write_file(path, bytes);
}

// Renames entries in the finished file; libzip itself never writes two
// entries of one name.
void rename_entries(const fs::path& path, const std::string& from, const std::string& to) {
  // Equal lengths keep the name lengths and offsets stored in the archive valid. On a mismatch
  // this returns from the helper alone; the calling test carries on.
  ASSERT_EQ(from.size(), to.size());
  std::string bytes = read_file(path);
  // Replaces the text wherever it occurs, which covers the name in both the local header and the
  // central directory. The old name must therefore not appear in any content that should stay as
  // it is.
  for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) bytes.replace(at, to.size(), to);
  write_file(path, bytes);
}

// Every path below `root` that is not a folder; links listed, not followed.
using dori::testsupport::files_under;

// The folders directly inside `dir`; none when it is missing.
std::size_t folders_in(const fs::path& dir) {
  std::size_t count = 0;
  // Iterating a missing folder would throw, so the check turns that case into a count of 0.
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) count += e.is_directory() ? 1 : 0;
  return count;
}

// Keeps the archive and the data folder in separate temporary folders, so a test can tell a stray
// file beside the archive from one inside the data folder.
class ProfileArchive : public testing::Test {
 protected:
  fs::path zip_path() const { return work / "pack.zip"; }

  dori::Result<Instance> import(const std::vector<Member>& members, const archive::Limits& limits = {}) {
    write_zip(zip_path(), members);
    return archive::import(data.path(), zip_path(), "Imported", limits);
  }

  // The one profile folder the import made, or an empty path.
  fs::path only_profile() const {
    std::vector<fs::path> folders;
    if (fs::exists(data / "instances"))
      for (const auto& e : fs::directory_iterator(data / "instances")) folders.push_back(e.path());
    // A non-void function cannot use ASSERT, so a wrong count is recorded here and the function
    // still returns a path.
    EXPECT_EQ(folders.size(), 1u);
    return folders.empty() ? fs::path() : folders.front();
  }

  // The files the import unpacked, without the record.
  Files unpacked() const {
    Files files = files_under(only_profile());
    files.erase("instance.json");
    return files;
  }

  TempDir data;
  TempDir work;
};

// Maps entry names to paths inside a profile. The table expects backslashes to act as separators,
// "." and empty parts to vanish, and a jar from an unrelated folder to land in mods under its bare
// file name: "deep/er/lithium.jar" becomes "mods/lithium.jar". Names with a ".." part, a leading
// slash or a drive letter are skipped, yet "..hidden.jar" is an ordinary file name.
TEST(ProfileArchiveTarget, WhereEachEntryLands) {
  struct Case {
    const char* name;
    const char* want;  // nullptr: skipped
  } cases[] = {
      {"mods/sodium.jar", "mods/sodium.jar"},
      {"overrides/mods/sodium.jar", "mods/sodium.jar"},
      {"Mods/Sodium.JAR", "mods/Sodium.JAR"},
      {"deep/er/lithium.jar", "mods/lithium.jar"},
      {"./mods/a.jar", "mods/a.jar"},
      {"mods/./x//a.jar", "mods/x/a.jar"},
      {"mods/notes.txt", "mods/notes.txt"},
      {"resourcepacks/pack.zip", "resourcepacks/pack.zip"},
      {"shaderpacks/bsl.zip", "shaderpacks/bsl.zip"},
      {"config/a/b.json", "config/a/b.json"},
      {"overrides/config/sodium-options.json", "config/sodium-options.json"},
      {"myconfig/x.json", "config/x.json"},
      {"mods\\sub\\a.jar", "mods/sub/a.jar"},
      {"mods/..hidden.jar", "mods/..hidden.jar"},
      {"overrides/resourcepacks/pack.zip", nullptr},
      {"Config/options.txt", nullptr},
      {"saves/world/level.dat", nullptr},
      {"options.txt", nullptr},
      {"dori-profile.json", nullptr},
      {"", nullptr},
      {"mods/", nullptr},
      {"config\\", nullptr},
      {"mods/.", nullptr},
      {"config/", nullptr},
      {"../evil.jar", nullptr},
      {"..\\evil.jar", nullptr},
      {"mods/../../x", nullptr},
      {"mods\\..\\..\\x.jar", nullptr},
      {"mods/sub/../../../x.jar", nullptr},
      {"/etc/x", nullptr},
      {"/tmp/evil.jar", nullptr},
      {"\\tmp\\evil.jar", nullptr},
      {"C:/x", nullptr},
      {"C:\\mods\\a.jar", nullptr},
      {"mods/c:a.jar", nullptr},
  };
  for (const auto& c : cases) {
    auto got = archive::target_for(c.name);
    if (c.want == nullptr) EXPECT_FALSE(got) << c.name << " -> " << got.value_or("");
    else EXPECT_EQ(got.value_or("<skipped>"), c.want) << c.name;
  }
  // The length 19 keeps the text after the zero byte; built from a plain C string, the name would
  // end at "mods/a" and the case would test something else.
  EXPECT_FALSE(archive::target_for(std::string("mods/a\0/../../x.jar", 19)));
}

// Separates text that is refused (nullopt) from text that parses but sets nothing (an empty M), as
// "{}" and "[]" do. One bad value refuses the whole text: with "ramMaxMb" 4096.5 the valid version
// is lost too. The array form is positional, in the order of M's fields, and may be shorter than
// four but not longer. A repeated key takes its last value.
TEST(ProfileArchiveMetadata, ReadingRules) {
  using M = ExportedMetadata;
  struct Case {
    const char* text;
    std::optional<M> want;
  } cases[] = {
      {R"({"mcVersion": "1.21.4", "ramMinMb": 1024, "ramMaxMb": 4096, "extraJvmArgs": "-Xss4m"})",
       M{"1.21.4", 1024, 4096, "-Xss4m"}},
      {R"({"mcVersion": "1.21.4", "ramMaxMb": 4096.5})", std::nullopt},
      {R"({"mcVersion": null, "ramMaxMb": 4096, "note": {"x": 1}})", M{std::nullopt, std::nullopt, 4096, std::nullopt}},
      {R"(["1.20.1", null, 2048])", M{"1.20.1", std::nullopt, 2048, std::nullopt}},
      {R"(["1.20.1", null, 2048, null, 5])", std::nullopt},
      {R"({"mcVersion": "1.20.1", "mcVersion": "1.21.4"})", M{"1.21.4", {}, {}, {}}},
      {R"({"mcVersion": ""})", M{"", {}, {}, {}}},
      {R"({"ramMinMb": -512})", M{{}, -512, {}, {}}},
      {R"({"ramMinMb": "1024"})", std::nullopt},
      {R"({"ramMinMb": 2147483648})", std::nullopt},
      {R"({"ramMinMb": 1e3})", std::nullopt},
      {R"({"mcVersion": 1.21})", std::nullopt},
      {R"([1])", std::nullopt},
      {"{}", M{}},
      {"[]", M{}},
      {R"("1.21.4")", std::nullopt},
      {"{\"mcVersion\": \"1.21.4\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = ExportedMetadata::parse(c.text);
    EXPECT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got && c.want) {
      EXPECT_TRUE(*got == *c.want) << c.text;
    }
  }
}

// An unknown member with shallow content is accepted in the table above, so the depth is what gets
// these texts refused.
TEST(ProfileArchiveMetadata, DeepNestingIsRefused) {
  using dori::testsupport::kDeepLevels;
  std::string objects;
  // Two levels would give {"a":{"a":null}}: the openers are repeated first, then as many closing
  // braces follow the null.
  for (std::size_t i = 0; i < kDeepLevels; ++i) objects += "{\"a\":";
  objects += "null" + std::string(kDeepLevels, '}');
  dori::testsupport::run_on_worker([&] {
    EXPECT_FALSE(ExportedMetadata::parse(objects).has_value());
    EXPECT_FALSE(ExportedMetadata::parse(dori::testsupport::deep_member("note", kDeepLevels)).has_value());
  });
}

TEST(ProfileArchiveMetadata, WrittenFormLeavesOutUnsetValuesAndEscapes) {
  EXPECT_EQ(ExportedMetadata{}.to_text(), "{}");
  Instance p;
  p.id = "x";
  p.name = "not exported";
  p.mc_version = "1.21.4";
  p.ram_max_mb = 6144;
  p.extra_jvm_args = "-Da=<b>&'c'";
  const auto meta = ExportedMetadata::of(p);
  EXPECT_EQ(meta.to_text(),
            "{\n"
            "  \"mcVersion\": \"1.21.4\",\n"
            "  \"ramMaxMb\": 6144,\n"
            "  \"extraJvmArgs\": \"-Da\\u003d\\u003cb\\u003e\\u0026\\u0027c\\u0027\"\n"
            "}");
  // Parsing the written text must restore the same values, which proves that the escapes are
  // undone on reading.
  EXPECT_EQ(ExportedMetadata::parse(meta.to_text()), meta);
}

TEST_F(ProfileArchive, ModsOnlyArchiveGivesDefaultProfile) {
  // The clock is not passed to the import, yet its time must come back as the creation time, so it
  // has to be set up before importing and stay alive during it.
  FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1772373909123)));
  auto made = import({{"mods/sodium.jar", "jar bytes"}});
  ASSERT_TRUE(made) << made.error().full();
  EXPECT_EQ(made->name, "Imported");
  EXPECT_EQ(made->mc_version, "26.3");
  EXPECT_EQ(made->icon, dori_core::instance::Icon::builtin("diamond"));
  EXPECT_EQ(made->created_at_epoch_millis, 1772373909123);
  EXPECT_FALSE(made->ram_min_mb || made->ram_max_mb || made->extra_jvm_args);
  EXPECT_TRUE(made->extra.empty());
  // This listing leaves folders out, so the empty folders the import creates are checked
  // separately below.
  EXPECT_EQ(unpacked(), Files{"mods/sodium.jar"}) << "no guide marker, no saved-profile name";
  EXPECT_EQ(read_file(only_profile() / "mods/sodium.jar"), "jar bytes");
  for (const char* sub : {"resourcepacks", "shaderpacks", "schematics", "config/worldedit/schematics", "logs"})
    EXPECT_TRUE(fs::is_directory(only_profile() / sub)) << sub;
  // Reading the profile back from disk and comparing it whole shows that the stored record matches
  // the returned one.
  auto listed = dori_core::instance::list(data.path());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], *made);
}

TEST_F(ProfileArchive, MetadataIsTakenOverExceptJavaArguments) {
  LogCapture log;
  auto made = import({{"dori-profile.json",
                       R"({"mcVersion": "1.20.1", "ramMinMb": 1024, "ramMaxMb": 4096,
                           "extraJvmArgs": "-javaagent:/tmp/agent.jar"})"},
                      {"config/sodium-options.json", "{}"}});
  ASSERT_TRUE(made) << made.error().full();
  EXPECT_EQ(made->mc_version, "1.20.1");
  EXPECT_EQ(made->ram_min_mb, 1024);
  EXPECT_EQ(made->ram_max_mb, 4096);
  EXPECT_FALSE(made->extra_jvm_args);
  // Checks the record on disk as well, since arguments missing from the returned profile alone
  // could still reappear at the next load.
  EXPECT_EQ(read_file(only_profile() / "instance.json").find("extraJvmArgs"), std::string::npos);
  EXPECT_EQ(log.count("[WARN] Left out the Java arguments"), 1u);
  EXPECT_EQ(unpacked(), Files{"config/sodium-options.json"}) << "the metadata is not unpacked";
}

// The import succeeds with the default version even where the refused text holds a valid one, as
// in the first case. "[]" does parse, but sets nothing and so ends the same way.
TEST_F(ProfileArchive, UnusableMetadataCountsAsAbsent) {
  for (const char* text : {R"({"mcVersion": "1.21.4", "ramMaxMb": 4096.5})", "[\"1.20.1\", null, 2048, null, 5]",
                           "not json", "[]"}) {
    TempDir fresh;
    write_zip(zip_path(), {{"dori-profile.json", text}});
    auto made = archive::import(fresh.path(), zip_path(), "n");
    ASSERT_TRUE(made) << text;
    EXPECT_EQ(made->mc_version, "26.3") << text;
    EXPECT_FALSE(made->ram_max_mb) << text;
  }
}

// Mixes entries that must be skipped with a few that must be unpacked, so skipping one cannot end
// the import. Links, pipes and devices are recognised by the file mode stored with the entry. Two
// names that differ only in case keep the first file, whereas two identical names keep the last. A
// file whose path is already a profile folder is passed over.
TEST_F(ProfileArchive, HostileEntriesNeverLeaveTheProfile) {
  const std::uint32_t link = S_IFLNK | 0777, fifo = S_IFIFO | 0644, device = S_IFCHR | 0644;
  write_zip(zip_path(), {
      {"../evil.jar", "x"},
      {"..\\evil2.jar", "x"},
      {"/tmp/abs.jar", "x"},
      {"C:/x.jar", "x"},
      {"mods/../../x.jar", "x"},
      {"saves/world/level.dat", "x"},
      {"mods/link.jar", "/etc/passwd", link},
      {"config/pipe", "", fifo},
      {"config/tty", "", device},
      {"mods/Case.jar", "first"},
      {"overrides/case.JAR", "other case"},
      {"mods/dup.jar", "old"},
      {"mods/dup#jar", "new"},
      {"mods\\sub\\a.jar", "sub"},
      {"mods/plain.jar", "plain", S_IFREG | 0644},
      {"config/worldedit/schematics", "a file where a folder stands"},
  });
  // The placeholder has the same length as the final name, which turns the two entries into true
  // duplicates.
  rename_entries(zip_path(), "mods/dup#jar", "mods/dup.jar");
  auto made = archive::import(data.path(), zip_path(), "Imported");
  ASSERT_TRUE(made) << made.error().full();
  EXPECT_EQ(unpacked(), (Files{"mods/Case.jar", "mods/dup.jar", "mods/sub/a.jar", "mods/plain.jar"}));
  EXPECT_EQ(read_file(only_profile() / "mods/Case.jar"), "first");
  EXPECT_EQ(read_file(only_profile() / "mods/dup.jar"), "new");
  Files whole = files_under(data.path());
  // Four unpacked files plus instance.json make five.
  EXPECT_EQ(whole.size(), 5u) << "nothing beside the profile's own files";
  EXPECT_EQ(files_under(work.path()), Files{"pack.zip"});
}

// These errors are found before anything is written, so not even the instances folder may appear.
// Metadata that is too large or not UTF-8 fails the import, unlike metadata that merely does not
// parse. The oversized case is 66 bytes against a limit of 32.
TEST_F(ProfileArchive, FailuresBeforeUnpackingCreateNothing) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
    archive::Limits limits;
    const char* message_part;
  } cases[] = {
      {"missing", [](const fs::path&) {}, {}, "No such file"},
      {"not a zip", [](const fs::path& p) { write_file(p, "hello"); }, {}, "as a ZIP file"},
      {"metadata not UTF-8", [](const fs::path& p) { write_zip(p, {{"dori-profile.json", "{\"mcVersion\": \"\xff\"}"}}); },
       {}, "not UTF-8"},
      {"metadata too large",
       [](const fs::path& p) { write_zip(p, {{"dori-profile.json", std::string(64, ' ') + "{}"}}); },
       archive::Limits{.metadata_bytes = 32}, "too large"},
      {"too many entries", [](const fs::path& p) { write_zip(p, {{"mods/a.jar", "a"}, {"mods/b.jar", "b"}}); },
       archive::Limits{.entries = 1}, "too many entries"},
  };
  for (const auto& c : cases) {
    // Removes the previous case's archive; otherwise "missing" would depend on its place in the
    // table.
    fs::remove(zip_path());
    c.make(zip_path());
    auto made = archive::import(data.path(), zip_path(), "n", c.limits);
    ASSERT_FALSE(made) << c.label;
    EXPECT_NE(made.error().message.find(c.message_part), std::string::npos) << c.label << ": " << made.error().message;
    EXPECT_FALSE(fs::exists(data / "instances")) << c.label;
  }
}

// A failing entry ends the import and takes the half-made profile folder
// with it: no files, no partial or temporary file, no record.
TEST_F(ProfileArchive, FailuresWhileUnpackingLeaveNoProfileFolder) {
  struct Case {
    const char* label;
    std::vector<Member> members;
    std::function<void(const fs::path&)> tamper;
    archive::Limits limits;
  } cases[] = {
      {"file where a folder is needed", {{"mods/x", "file"}, {"mods/x/y.jar", "y"}}, {}, {}},
      {"checksum", {{"mods/ok.jar", "ok"}, {"mods/bad.jar", "HELLOWORLD", 0, true}},
       [](const fs::path& p) {
         std::string bytes = read_file(p);
         // Changes one byte but not the length, so the stored checksum no longer fits. The search
         // works because this member's text stands unpacked in the archive.
         bytes[bytes.find("HELLOWORLD")] = 'J';
         write_file(p, bytes);
       },
       {}},
      {"declared larger than allowed", {{"mods/ok.jar", "ok"}, {"mods/big.jar", std::string(5000, 'z')}}, {},
       archive::Limits{.entry_bytes = 1000}},
      {"all entries together too large",
       {{"mods/ok.jar", std::string(600, 'a')}, {"mods/big.jar", std::string(600, 'b')}}, {},
       archive::Limits{.total_bytes = 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir fresh;
    // An existing neighbour must survive the clean-up, which may remove the new folder and nothing
    // else.
    write_file(fresh / "instances" / "other" / "instance.json", "{}");
    write_zip(zip_path(), c.members);
    // Calling an empty std::function would throw, so cases without tampering skip this.
    if (c.tamper) c.tamper(zip_path());
    auto made = archive::import(fresh.path(), zip_path(), "n", c.limits);
    ASSERT_FALSE(made);
    EXPECT_EQ(files_under(fresh / "instances"), Files{"other/instance.json"});
    // An empty leftover folder would not show in the file listing, hence the count of folders.
    EXPECT_EQ(folders_in(fresh / "instances"), 1u);
  }
}

TEST_F(ProfileArchive, ZipBombIsCutOffAtTheLimit) {
  // Deflated zeros that claim to be small, then claim to be huge.
  write_zip(zip_path(), {{"mods/bomb.jar", std::string(1 << 20, '\0')}});
  // With 100 bytes declared, the entry passes any check of the header against 4096, so the limit
  // has to be enforced on the bytes that really come out.
  declare_size(zip_path(), 100);
  auto made = archive::import(data.path(), zip_path(), "n", archive::Limits{.entry_bytes = 4096});
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().message.find("too large"), std::string::npos) << made.error().message;
  EXPECT_EQ(folders_in(data / "instances"), 0u);

  // Many members, each small enough, that together unpack to far more than
  // the archive could honestly hold.
  TempDir many;
  std::vector<Member> members;
  for (int i = 0; i < 8; ++i) members.push_back({"config/zeros" + std::to_string(i), std::string(64 << 10, '\0')});
  write_zip(zip_path(), members);
  const auto archive_bytes = fs::file_size(zip_path());
  // With the floor at 0, the budget is 100 times the archive's size. The eight members hold 524288
  // bytes, so the archive must stay below 5243 bytes for the budget to run out.
  made = archive::import(many.path(), zip_path(), "n", archive::Limits{.expansion = 100, .expansion_floor_bytes = 0});
  ASSERT_FALSE(made);
  // The member during which the budget runs out is the one refused.
  const auto refused = "config/zeros" + std::to_string(archive_bytes * 100 / (64 << 10));
  EXPECT_EQ(made.error().message, "The archive entry " + refused + " is too large to import");
  EXPECT_EQ(folders_in(many / "instances"), 0u);

  TempDir fresh;
  write_zip(zip_path(), {{"mods/huge.jar", "tiny", 0, true}});
  // Just below 0xFFFFFFFF, which ZIP reserves to say that the real size is in a Zip64 field. The
  // four real bytes would fit, so here the declared size alone must lead to refusal under the
  // default limits.
  declare_size(zip_path(), 0xFFFFFFF0u);
  made = archive::import(fresh.path(), zip_path(), "n");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().message.find("too large"), std::string::npos) << made.error().message;
}

}  // namespace
