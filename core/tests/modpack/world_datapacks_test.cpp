/*
 * Checks the list of datapacks kept as .dori-datapacks.json in a world's datapacks folder: its
 * exact bytes, what the reader accepts, and how writing, recording and forgetting change it. Tests
 * set up a state in a temporary directory, then compare the raw file or the list read back.
 * Reading reports no error, so a list that cannot be used comes back empty, while the writing
 * calls return a result that can fail. Recording and forgetting change a list that is already on
 * disk, so they depend on both the reader's and the writer's rules.
 */
#include "dori/core/modpack/world_datapacks.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "dori/testsupport/temp_home.hpp"
#include "record_test_support.hpp"

namespace {

using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::modpack::DatapackAsset;
using dori_core::modpack::forget_world_datapack;
using dori_core::modpack::record_world_datapack;
using dori_core::modpack::read_world_datapacks;
using dori_core::modpack::write_world_datapacks;
namespace fs = std::filesystem;

// Reduces a list to its file names so that it compares in one line. A record without a name shows
// as "-", which keeps its place and the count visible.
std::vector<std::string> file_names(const std::vector<DatapackAsset>& list) {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a.filename.value_or("-"));
  return out;
}

class WorldDatapacks : public testing::Test {
 protected:
  static constexpr const char* kWorld = "My World";
  // The saves/world/datapacks shape matters: links within it are refused in
  // LinkedWorldOrDatapacksFoldersAreNotFollowed, while AFolderOfAnotherShapeIsUsedAsNamed works
  // outside it.
  fs::path folder() const { return dir / "saves" / kWorld / "datapacks"; }
  fs::path list_file() const { return folder() / ".dori-datapacks.json"; }

  TempDir dir;
};

TEST_F(WorldDatapacks, MissingListReadsEmptyAndAnEmptyListIsWrittenAsTwoCharacters) {
  EXPECT_TRUE(read_world_datapacks(folder()).empty());
  // Neither the folder nor its parents exist yet, so the write has to create the whole chain.
  ASSERT_TRUE(write_world_datapacks(folder(), {}).ok()) << "the folder is created";
  // An empty list gets no line break or indentation, unlike a list with records.
  EXPECT_EQ(read_file(list_file()), "[]");
  EXPECT_TRUE(read_world_datapacks(folder()).empty());
}

TEST_F(WorldDatapacks, WrittenFormKnownKeysInOrderThenOtherKeys) {
  DatapackAsset only_name;
  only_name.filename = "terralith.zip";
  DatapackAsset full;
  full.version_number = "2.0";
  full.filename = "b.zip";
  full.project_id = "P";
  // Other keys come out in the order they were added, zeta before alpha, not sorted. Their null
  // values are written, whereas known fields that are unset are left out.
  full.extra["zeta"] = 1;
  full.extra["alpha"] = nullptr;
  // The default record has nothing set and still takes its place in the list as {}.
  ASSERT_TRUE(write_world_datapacks(folder(), {only_name, full, DatapackAsset{}}).ok());
  EXPECT_EQ(read_file(list_file()),
            "[\n"
            "  {\n"
            "    \"filename\": \"terralith.zip\"\n"
            "  },\n"
            "  {\n"
            "    \"projectId\": \"P\",\n"
            "    \"filename\": \"b.zip\",\n"
            "    \"versionNumber\": \"2.0\",\n"
            "    \"zeta\": 1,\n"
            "    \"alpha\": null\n"
            "  },\n"
            "  {}\n"
            "]");
}

TEST_F(WorldDatapacks, SpecialCharactersAreEscapedAndReadBackUnchanged) {
  DatapackAsset a;
  a.filename = "x.zip";
  a.title = "Rock & Roll's <Best> = \u2028\u2029";
  ASSERT_TRUE(write_world_datapacks(folder(), {a}).ok());
  const std::string text = read_file(list_file());
  EXPECT_NE(text.find(R"("Rock \u0026 Roll\u0027s \u003cBest\u003e \u003d \u2028\u2029")"), std::string::npos)
      << text;
  auto back = read_world_datapacks(folder());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].title, a.title);
}

TEST_F(WorldDatapacks, UnknownKeysSurviveAReadAndWrite) {
  // installedAt and tags are kept as other keys. After the rewrite filename and title come first
  // in their fixed order, and the other keys follow in the order they were read, nested null
  // included.
  write_file(list_file(), R"([{"installedAt": 17, "title": "T", "filename": "f.zip", "tags": ["a", null]}])");
  auto list = read_world_datapacks(folder());
  ASSERT_EQ(list.size(), 1u);
  ASSERT_TRUE(write_world_datapacks(folder(), list).ok());
  EXPECT_EQ(read_file(list_file()),
            "[\n"
            "  {\n"
            "    \"filename\": \"f.zip\",\n"
            "    \"title\": \"T\",\n"
            "    \"installedAt\": 17,\n"
            "    \"tags\": [\n"
            "      \"a\",\n"
            "      null\n"
            "    ]\n"
            "  }\n"
            "]");
}

TEST_F(WorldDatapacks, ReaderRules) {
  // One bad element empties the whole list: a title of 3 or a bare string discards even the valid
  // a.zip. Null elements are just skipped, and a null title counts as absent. White space around
  // the array is accepted; a byte order mark before it or text after it is not.
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {R"([null, {"filename": "a.zip", "title": null}, null, {"filename": "b.zip"}])", {"a.zip", "b.zip"}},
      {R"([{"filename": "a.zip"}, {"projectId": "p"}])", {"a.zip", "-"}},
      {R"([{"filename": "a.zip", "title": 3}])", {}},
      {R"([{"filename": "a.zip", "iconUrl": ["x"]}])", {}},
      {R"([{"filename": "a.zip"}, "b.zip"])", {}},
      {R"({"filename": "a.zip"})", {}},
      {R"([{"filename": "a.zip"}] x)", {}},
      {"\xEF\xBB\xBF[{\"filename\": \"a.zip\"}]", {}},
      {" [{\"filename\": \"a.zip\"}]\n\t", {"a.zip"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(list_file(), c.text);
    EXPECT_EQ(file_names(read_world_datapacks(folder())), c.want);
  }
}

TEST_F(WorldDatapacks, OnlyARegularListFileIsRead) {
  write_file(dir / "other.json", R"([{"filename": "a.zip"}])");
  fs::create_directories(folder());
  // The link's target holds a valid list, so an empty result shows that the link was refused and
  // not the content.
  fs::create_symlink(dir / "other.json", list_file());
  EXPECT_TRUE(read_world_datapacks(folder()).empty());
  // The link has to go first, because mkfifo fails on a name that is taken, even by a symbolic
  // link.
  fs::remove(list_file());
  ASSERT_EQ(::mkfifo(list_file().c_str(), 0600), 0);
  EXPECT_TRUE(read_world_datapacks(folder()).empty()) << "a FIFO is not waited on";
}

TEST_F(WorldDatapacks, FailedWriteKeepsTheOldList) {
  DatapackAsset a;
  a.filename = "a.zip";
  ASSERT_TRUE(write_world_datapacks(folder(), {a}).ok());
  const std::string before = read_file(list_file());
  {
    // Within this scope the write fails at its rename, after the new content was put under a
    // temporary name. The old list is never opened for writing, so it survives.
    record_test::RenameSpy refuse(true);
    EXPECT_FALSE(write_world_datapacks(folder(), {}).ok());
    ASSERT_EQ(refuse.sources().size(), 1u);
    // The temporary file sits beside the list because a rename replaces its target in one step
    // only within one file system.
    EXPECT_EQ(refuse.sources()[0].parent_path(), folder());
    EXPECT_TRUE(record_test::is_random_temp_name(refuse.sources()[0].filename().string(), ".dori-datapacks.json"))
        << refuse.sources()[0];
  }
  EXPECT_EQ(read_file(list_file()), before);
  EXPECT_EQ(file_names(read_world_datapacks(folder())), std::vector<std::string>{"a.zip"});
}

TEST_F(WorldDatapacks, UnreadableListIsSetAsideBeforeItIsReplaced) {
  // The text stops in the middle of a record and does not parse, so replacing it outright would
  // lose whatever it held.
  write_file(list_file(), "[{\"filename\": ");
  DatapackAsset a;
  a.filename = "new.zip";
  ASSERT_TRUE(write_world_datapacks(folder(), {a}).ok());
  EXPECT_EQ(file_names(read_world_datapacks(folder())), std::vector<std::string>{"new.zip"});
  // Exactly one copy has to exist, holding the old bytes unchanged; what follows the .broken-
  // prefix is left open.
  int aside = 0;
  for (const auto& e : fs::directory_iterator(folder()))
    if (e.path().filename().string().starts_with(".dori-datapacks.json.broken-")) {
      ++aside;
      EXPECT_EQ(read_file(e.path()), "[{\"filename\": ");
    }
  EXPECT_EQ(aside, 1);
}

TEST_F(WorldDatapacks, WorldPathThatIsAFileFails) {
  // A plain file where the saves folder belongs keeps the folders below it from being created. The
  // write has to report that through its result.
  write_file(dir / "saves", "not a folder");
  EXPECT_FALSE(write_world_datapacks(folder(), {}).ok());
}

// An empty title leaves the field unset rather than set to "", so titles() shows it as "-".
DatapackAsset named(const std::string& file, const std::string& title = "") {
  DatapackAsset a;
  a.filename = file;
  if (!title.empty()) a.title = title;
  return a;
}

// Counterpart of file_names for records that share a file name and differ only by title.
std::vector<std::string> titles(const std::vector<DatapackAsset>& list) {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a.title.value_or("-"));
  return out;
}

TEST_F(WorldDatapacks, RecordingReplacesTheRecordsOfItsFileAndGoesLast) {
  DatapackAsset untied;  // no file name: never replaced
  untied.title = "untied";
  ASSERT_TRUE(write_world_datapacks(folder(), {named("a.zip", "a1"), untied, named("b.zip", "b1"), named("a.zip", "a2")}).ok());
  ASSERT_TRUE(record_world_datapack(folder(), named("a.zip", "a3")).ok());
  // One call removes both a1 and a2 and appends a3, so a1, untied, b1, a2 becomes untied, b1, a3.
  EXPECT_EQ(titles(read_world_datapacks(folder())), (std::vector<std::string>{"untied", "b1", "a3"}));
  // A record without a file name matches nothing, not even its equal, so it is added a second
  // time.
  ASSERT_TRUE(record_world_datapack(folder(), untied).ok());
  EXPECT_EQ(titles(read_world_datapacks(folder())), (std::vector<std::string>{"untied", "b1", "a3", "untied"}));
}

TEST_F(WorldDatapacks, ForgettingDropsEveryRecordOfTheNameAndWritesOnlyWhenOneWent) {
  DatapackAsset untied;
  untied.title = "untied";
  ASSERT_TRUE(write_world_datapacks(folder(), {named("a.zip", "a1"), untied, named("b.zip", "b1"), named("a.zip", "a2")}).ok());
  ASSERT_TRUE(forget_world_datapack(folder(), "a.zip").ok());
  // Both records of a.zip are gone, and the others keep their order.
  EXPECT_EQ(titles(read_world_datapacks(folder())), (std::vector<std::string>{"untied", "b1"}));

  // Nothing to forget: the file is left as it is, byte for byte.
  write_file(list_file(), R"([{"filename":"b.zip"}])");
  // The text is compact, unlike the writer's indented form, so a needless rewrite would show even
  // if the records stayed the same.
  ASSERT_TRUE(forget_world_datapack(folder(), "a.zip").ok());
  EXPECT_EQ(read_file(list_file()), R"([{"filename":"b.zip"}])");
  fs::remove(list_file());
  ASSERT_TRUE(forget_world_datapack(folder(), "a.zip").ok());
  EXPECT_FALSE(fs::exists(list_file())) << "a missing list is not created";
}

TEST_F(WorldDatapacks, ForgettingComparesNamesExactlyAndMayEmptyTheList) {
  ASSERT_TRUE(write_world_datapacks(folder(), {named("Pack.zip", "p")}).ok());
  const std::string before = read_file(list_file());
  // Another case, a trailing space and a name without its extension each count as a different
  // file.
  for (const char* other : {"pack.zip", "PACK.ZIP", "Pack.zip ", "Pack"}) {
    ASSERT_TRUE(forget_world_datapack(folder(), other).ok()) << other;
    EXPECT_EQ(read_file(list_file()), before) << other;
  }
  ASSERT_TRUE(forget_world_datapack(folder(), "Pack.zip").ok());
  EXPECT_EQ(read_file(list_file()), "[]") << "the last record gone: an empty list";
}

TEST_F(WorldDatapacks, InstallsRecordingAtOnceKeepEachOthersRecords) {
  constexpr int kEach = 25;
  std::vector<std::thread> writers;
  for (const char* prefix : {"a", "b", "c"}) {
    // The prefix is copied into the lambda because the thread can outlive this loop step. The
    // fixture itself stays alive until the joins below.
    writers.emplace_back([this, prefix] {
      for (int i = 0; i < kEach; ++i) {
        // The names are all distinct, so no record replaces another. One missing at the end would
        // mean that two calls started from the same old list and the later write dropped the
        // earlier addition.
        EXPECT_TRUE(record_world_datapack(folder(), named(std::string(prefix) + std::to_string(i) + ".zip")).ok());
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(read_world_datapacks(folder()).size(), 3u * kEach);
}

// The game owns its saves and worlds: a link there never leads the list out.
TEST_F(WorldDatapacks, LinkedWorldOrDatapacksFoldersAreNotFollowed) {
  const fs::path outside = dir / "outside";
  write_file(outside / ".dori-datapacks.json", R"([{"filename":"outside.zip"}])");
  // The first round links the datapacks folder itself, the second the world folder above it.
  for (const fs::path& linked : {folder(), folder().parent_path()}) {
    SCOPED_TRACE(linked);
    // remove_all deletes a link without following it, so the outside folder survives into the next
    // round.
    fs::remove_all(dir / "saves");
    fs::create_directories(linked.parent_path());
    // Through the world link, folder() resolves to a datapacks folder directly under dir, which
    // does not exist. A write that followed the link could create it and succeed.
    fs::create_directory_symlink(linked == folder() ? outside : outside.parent_path(), linked);
    EXPECT_TRUE(read_world_datapacks(folder()).empty());
    EXPECT_FALSE(write_world_datapacks(folder(), {named("in.zip")}).ok());
    EXPECT_FALSE(record_world_datapack(folder(), named("in.zip")).ok());
    EXPECT_EQ(read_file(outside / ".dori-datapacks.json"), R"([{"filename":"outside.zip"}])");
  }
}

TEST_F(WorldDatapacks, AFolderOfAnotherShapeIsUsedAsNamed) {
  const fs::path other = dir / "packs";
  ASSERT_TRUE(write_world_datapacks(other, {named("a.zip")}).ok());
  EXPECT_TRUE(fs::exists(other / ".dori-datapacks.json"));
  EXPECT_EQ(file_names(read_world_datapacks(other)), std::vector<std::string>{"a.zip"});
  // Appending an empty path adds a trailing separator, which must still lead to the same list
  // file.
  EXPECT_EQ(file_names(read_world_datapacks(other / "")), std::vector<std::string>{"a.zip"}) << "a trailing slash";
}

}  // namespace
