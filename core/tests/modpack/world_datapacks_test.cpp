#include "dori/core/modpack/world_datapacks.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dori/testsupport/temp_home.hpp"
#include "record_test_support.hpp"

namespace {

using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::modpack::DatapackAsset;
using dori_core::modpack::read_world_datapacks;
using dori_core::modpack::write_world_datapacks;
namespace fs = std::filesystem;

std::vector<std::string> file_names(const std::vector<DatapackAsset>& list) {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a.filename.value_or("-"));
  return out;
}

class WorldDatapacks : public testing::Test {
 protected:
  static constexpr const char* kWorld = "My World";
  fs::path world() const { return dir / "saves" / kWorld; }
  fs::path list_file() const { return world() / ".dori-datapacks.json"; }

  TempDir dir;
};

TEST_F(WorldDatapacks, MissingListReadsEmptyAndAnEmptyListIsWrittenAsTwoCharacters) {
  EXPECT_TRUE(read_world_datapacks(dir.path(), kWorld).empty());
  ASSERT_TRUE(write_world_datapacks(dir.path(), kWorld, {}).ok()) << "the world folder is created";
  EXPECT_EQ(read_file(list_file()), "[]");
  EXPECT_TRUE(read_world_datapacks(dir.path(), kWorld).empty());
}

TEST_F(WorldDatapacks, WrittenFormKnownKeysInOrderThenOtherKeys) {
  DatapackAsset only_name;
  only_name.filename = "terralith.zip";
  DatapackAsset full;
  full.version_number = "2.0";
  full.filename = "b.zip";
  full.project_id = "P";
  full.extra["zeta"] = 1;
  full.extra["alpha"] = nullptr;
  ASSERT_TRUE(write_world_datapacks(dir.path(), kWorld, {only_name, full, DatapackAsset{}}).ok());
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
  ASSERT_TRUE(write_world_datapacks(dir.path(), kWorld, {a}).ok());
  const std::string text = read_file(list_file());
  EXPECT_NE(text.find(R"("Rock \u0026 Roll\u0027s \u003cBest\u003e \u003d \u2028\u2029")"), std::string::npos)
      << text;
  auto back = read_world_datapacks(dir.path(), kWorld);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].title, a.title);
}

TEST_F(WorldDatapacks, UnknownKeysSurviveAReadAndWrite) {
  write_file(list_file(), R"([{"installedAt": 17, "title": "T", "filename": "f.zip", "tags": ["a", null]}])");
  auto list = read_world_datapacks(dir.path(), kWorld);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_TRUE(write_world_datapacks(dir.path(), kWorld, list).ok());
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
    EXPECT_EQ(file_names(read_world_datapacks(dir.path(), kWorld)), c.want);
  }
}

TEST_F(WorldDatapacks, OnlyARegularListFileIsRead) {
  write_file(dir / "other.json", R"([{"filename": "a.zip"}])");
  fs::create_directories(world());
  fs::create_symlink(dir / "other.json", list_file());
  EXPECT_TRUE(read_world_datapacks(dir.path(), kWorld).empty());
  fs::remove(list_file());
  ASSERT_EQ(::mkfifo(list_file().c_str(), 0600), 0);
  EXPECT_TRUE(read_world_datapacks(dir.path(), kWorld).empty()) << "a FIFO is not waited on";
}

TEST_F(WorldDatapacks, FailedWriteKeepsTheOldList) {
  DatapackAsset a;
  a.filename = "a.zip";
  ASSERT_TRUE(write_world_datapacks(dir.path(), kWorld, {a}).ok());
  const std::string before = read_file(list_file());
  {
    record_test::RenameSpy refuse(true);
    EXPECT_FALSE(write_world_datapacks(dir.path(), kWorld, {}).ok());
    ASSERT_EQ(refuse.sources().size(), 1u);
    EXPECT_EQ(refuse.sources()[0].parent_path(), world());
    EXPECT_TRUE(record_test::is_random_temp_name(refuse.sources()[0].filename().string(), ".dori-datapacks.json"))
        << refuse.sources()[0];
  }
  EXPECT_EQ(read_file(list_file()), before);
  EXPECT_EQ(file_names(read_world_datapacks(dir.path(), kWorld)), std::vector<std::string>{"a.zip"});
}

TEST_F(WorldDatapacks, UnreadableListIsSetAsideBeforeItIsReplaced) {
  write_file(list_file(), "[{\"filename\": ");
  DatapackAsset a;
  a.filename = "new.zip";
  ASSERT_TRUE(write_world_datapacks(dir.path(), kWorld, {a}).ok());
  EXPECT_EQ(file_names(read_world_datapacks(dir.path(), kWorld)), std::vector<std::string>{"new.zip"});
  int aside = 0;
  for (const auto& e : fs::directory_iterator(world()))
    if (e.path().filename().string().starts_with(".dori-datapacks.json.broken-")) {
      ++aside;
      EXPECT_EQ(read_file(e.path()), "[{\"filename\": ");
    }
  EXPECT_EQ(aside, 1);
}

TEST_F(WorldDatapacks, WorldPathThatIsAFileFails) {
  write_file(dir / "saves", "not a folder");
  EXPECT_FALSE(write_world_datapacks(dir.path(), kWorld, {}).ok());
}

}  // namespace
