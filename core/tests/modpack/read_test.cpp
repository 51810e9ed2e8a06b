/*
 * Exercises reading a .mrpack archive: a test builds a file in a temporary directory, hands it to
 * read_mrpack and checks the parsed index or the error. Tests of the index content go through the
 * fixture's read helper, which zips the given text under the one name the reader looks for, while
 * tests of the archive itself write the file directly. Accepted and refused index forms are
 * tables, so a new form is one more row. Most refusals are matched by a fragment of the message,
 * which makes that wording part of what is pinned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "dori/core/modpack/modpack.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace modpack = dori_core::modpack;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;
using dori_core::Json;
using modpack::MrpackIndex;

// Compared for equality as a whole message, unlike the fragments that other refusals look for.
constexpr const char* kMissing = "Not a valid .mrpack file - missing modrinth.index.json";

class ModpackRead : public ::testing::Test {
 protected:
  // A pack holding `index` as modrinth.index.json.
  dori::Result<MrpackIndex> read(const std::string& index, const modpack::Limits& limits = {}) {
    // The path is the same on each call, so the loops over cases rely on write_zip replacing the
    // previous archive.
    write_zip(pack_, {{"modrinth.index.json", index}});
    return modpack::read_mrpack(pack_, limits);
  }

  // Has to stay above pack_, whose initializer uses it: members are initialized in the order they
  // are declared.
  TempDir dir_;
  fs::path pack_ = dir_ / "pack.mrpack";
};

// One index text that has to be accepted. The check runs only once the read has succeeded, so it
// gets a real index and need not test for failure itself.
struct Readable {
  const char* what;
  std::string index;
  std::function<void(const MrpackIndex&)> check;
};

TEST_F(ModpackRead, ReadsIndexFormsAndFillsMissingKeys) {
  const std::vector<Readable> cases = {
      {"empty object", "{}",
       [](const MrpackIndex& i) {
         // The format version is kept as a raw Json value: a missing key shows as null, and the
         // text "1" stays distinct from the number 1.
         EXPECT_TRUE(i.format_version.is_null());
         EXPECT_FALSE(i.game || i.version_id || i.name || i.summary || i.dependencies);
         EXPECT_TRUE(i.files.empty());
       }},
      {"format version as text", R"({"formatVersion": "1"})",
       [](const MrpackIndex& i) { EXPECT_EQ(i.format_version, Json("1")); }},
      {"whole index",
       R"({"formatVersion": 1, "game": "minecraft", "versionId": "2.0", "name": "Pack", "summary": "S",
           "files": [{"path": "mods/a.jar", "hashes": {"sha1": "ab", "sha512": "cd"},
                      "env": {"client": "required", "server": "unsupported"},
                      "downloads": ["https://x/a.jar", "https://y/a.jar"], "fileSize": 12}],
           "dependencies": {"minecraft": "1.21.4", "fabric-loader": "0.16.0"}, "unknown": [1, 2]})",
       [](const MrpackIndex& i) {
         EXPECT_EQ(i.format_version, Json(1));
         EXPECT_EQ(i.game, "minecraft");
         EXPECT_EQ(i.version_id, "2.0");
         EXPECT_EQ(i.name, "Pack");
         EXPECT_EQ(i.summary, "S");
         // A failed ASSERT leaves just this lambda, which is enough to keep files[0] from being
         // read on an empty list; the loop still goes on to the next case.
         ASSERT_EQ(i.files.size(), 1u);
         const auto& f = i.files[0];
         EXPECT_EQ(f.path, "mods/a.jar");
         EXPECT_EQ(f.hashes->at("sha1"), "ab");
         EXPECT_EQ(f.env->at("server"), "unsupported");
         EXPECT_EQ(*f.downloads, (std::vector<std::string>{"https://x/a.jar", "https://y/a.jar"}));
         EXPECT_EQ(f.file_size, 12);
         ASSERT_TRUE(i.dependencies);
         ASSERT_EQ(i.dependencies->size(), 2u);
         // Dependencies keep the order of the index text. A sorted map would put fabric-loader
         // first and fail here.
         EXPECT_EQ(i.dependencies->begin()->first, "minecraft");
         EXPECT_EQ(std::next(i.dependencies->begin())->first, "fabric-loader");
       }},
      {"file without path, size null", R"({"files": [{"fileSize": null}, {"path": null}]})",
       [](const MrpackIndex& i) {
         ASSERT_EQ(i.files.size(), 2u);
         // A path that is missing or null becomes an empty string, while a null size is absent.
         EXPECT_EQ(i.files[0].path, "");
         EXPECT_FALSE(i.files[0].file_size);
         EXPECT_EQ(i.files[1].path, "");
       }},
      {"files null", R"({"files": null, "name": null})",
       [](const MrpackIndex& i) {
         EXPECT_TRUE(i.files.empty());
         EXPECT_FALSE(i.name);
       }},
      {"name twice", R"({"name": "first", "name": "second"})",
       [](const MrpackIndex& i) { EXPECT_EQ(i.name, "second"); }},
      {"null map members are absent", R"({"files": [{"hashes": {"sha1": null, "sha512": "x"}, "env": {"client": null}}]})",
       [](const MrpackIndex& i) {
         const auto& f = i.files.at(0);
         // The null sha1 is dropped and sha512 stays, giving size 1. An env whose only member is
         // null is still present but empty, which is not the same as no env.
         EXPECT_EQ(f.hashes->size(), 1u);
         EXPECT_EQ(f.hashes->count("sha1"), 0u);
         EXPECT_TRUE(f.env && f.env->empty());
       }},
      {"negative size", R"({"files": [{"fileSize": -5}]})",
       [](const MrpackIndex& i) { EXPECT_EQ(i.files.at(0).file_size, -5); }},
      {"array forms", R"([2, "minecraft", null, "Arr", "S", [["mods/a.jar", null, null, ["https://x"], 3]]])",
       [](const MrpackIndex& i) {
         // Fields are taken by position: 2 is the format version, "minecraft" the game, null the
         // version id, "Arr" the name, "S" the summary, then the files. The array ends before the
         // dependencies, so they are absent.
         EXPECT_EQ(i.format_version, Json(2));
         EXPECT_FALSE(i.version_id);
         EXPECT_EQ(i.name, "Arr");
         ASSERT_EQ(i.files.size(), 1u);
         EXPECT_EQ(i.files[0].path, "mods/a.jar");
         EXPECT_EQ(i.files[0].downloads->at(0), "https://x");
         EXPECT_EQ(i.files[0].file_size, 3);
         EXPECT_FALSE(i.dependencies);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto index = read(c.index);
    ASSERT_TRUE(index) << index.error().full();
    c.check(*index);
  }
}

TEST_F(ModpackRead, RefusesValuesOfAnotherType) {
  // Pairs of index text and message fragment. 9223372036854775808 is 2^63, one more than a signed
  // 64-bit size can hold. The index array has eight elements for seven fields, the file array six
  // for five.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"name": 5})", "expected a string"},
      {R"({"files": {}})", "expected a sequence"},
      {R"({"files": [null]})", "expected struct MrpackFile"},
      {R"({"files": [{"downloads": [null]}]})", "expected a string"},
      {R"({"dependencies": {"minecraft": 1}})", "expected a string"},
      {R"({"files": [{"fileSize": 1.5}]})", "floating point"},
      {R"({"files": [{"fileSize": 9223372036854775808}]})", "invalid value"},
      {R"("index")", "expected struct MrpackIndex"},
      {R"([1, "g", "v", "n", "s", [], {}, "eighth"])", "invalid length"},
      {R"({"files": [["p", null, null, null, 1, "sixth"]]})", "invalid length"},
      {R"({"name": )", "EOF"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    auto index = read(text);
    ASSERT_FALSE(index);
    EXPECT_NE(index.error().full().find(message), std::string::npos) << index.error().full();
  }
}

TEST_F(ModpackRead, FindsOnlyTheIndexAtTheRootByExactName) {
  // An index in a subfolder, or one whose name differs only in case, counts as missing although
  // its content would parse.
  for (const char* name : {"pack/modrinth.index.json", "Modrinth.Index.json"}) {
    SCOPED_TRACE(name);
    write_zip(pack_, {{name, "{}"}});
    auto index = modpack::read_mrpack(pack_);
    ASSERT_FALSE(index);
    EXPECT_EQ(index.error().text(), kMissing);
  }
  // Any archive with the index reads; what it is for is the caller's call.
  write_zip(pack_, {{"fabric.mod.json", "{}"}, {"modrinth.index.json", R"({"name": "n"})"}});
  auto index = modpack::read_mrpack(pack_);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->name, "n");
}

TEST_F(ModpackRead, FailsOnFilesThatAreNoReadablePack) {
  auto missing = modpack::read_mrpack(dir_ / "none.mrpack");
  ASSERT_FALSE(missing);
  // A missing file is recognised by its error code, so callers need not search the message.
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);

  write_file(dir_ / "text.mrpack", "not a zip archive at all");
  auto text = modpack::read_mrpack(dir_ / "text.mrpack");
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().text().find("ZIP"), std::string::npos) << text.error().text();

  // A FIFO is refused at once instead of waiting for a writer.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.mrpack").c_str(), 0600), 0);
  // Nothing opens the write end, so a blocking open would hang the test here rather than fail it.
  EXPECT_FALSE(modpack::read_mrpack(dir_ / "fifo.mrpack"));
  EXPECT_FALSE(modpack::open_zip(dir_ / "fifo.mrpack"));
  // A directory can be opened for reading on POSIX systems, so a successful open alone does not
  // prove that there is a file to read.
  EXPECT_FALSE(modpack::open_zip(dir_.path()));
}

TEST_F(ModpackRead, RefusesIndexTextThatIsNotUtf8OrTooLarge) {
  // The byte E9 is an accented e in Latin-1. In UTF-8 it starts a three-byte sequence, and the
  // quote after it is no continuation byte.
  auto latin1 = read("{\"name\": \"caf\xe9\"}");
  ASSERT_FALSE(latin1);
  EXPECT_NE(latin1.error().text().find("UTF-8"), std::string::npos);

  const std::string big = R"({"summary": ")" + std::string(200, 'x') + R"("})";
  modpack::Limits small;
  // The text is 200 letters plus 15 characters of JSON, 215 bytes against a limit of 100. It reads
  // under the default limits at the end, so size alone causes the refusal.
  small.index_bytes = 100;
  auto too_large = read(big, small);
  ASSERT_FALSE(too_large);
  EXPECT_NE(too_large.error().text().find("modrinth.index.json"), std::string::npos);
  EXPECT_TRUE(read(big));
}

TEST_F(ModpackRead, RefusesDeepNesting) {
  // Deep nesting has to end in an error from the depth limit, which a caller can handle; unbounded
  // recursion would exhaust the stack and end the process.
  write_zip(pack_, {{"modrinth.index.json", dori::testsupport::deep_member("files", dori::testsupport::kDeepLevels)}});
  dori::testsupport::run_on_worker([&] {
    auto index = modpack::read_mrpack(pack_);
    ASSERT_FALSE(index);
    EXPECT_NE(index.error().text().find("recursion limit exceeded"), std::string::npos) << index.error().full();
  });
}

}  // namespace
