// A profile's modpack files: the applied pack's title, the added names read
// leniently, and an add recorded once, atomically and under its lock.

#include "dori/core/modpack/profile_packs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/temp_home.hpp"

namespace dori_core::modpack {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// A title counts only if it is a JSON string in an object. Null, a number, another root, broken
// text and an absent file give no title rather than an error.
TEST(ProfilePacks, AppliedTitle) {
  const struct {
    const char* file;
    std::optional<std::string> title;
  } cases[] = {
      {R"({"projectId":"p","title":"Fabulously Optimized","versionNumber":"6.0"})", "Fabulously Optimized"},
      {R"({"projectId":"p"})", std::nullopt},
      {R"({"title":null})", std::nullopt},
      {R"({"title":5})", std::nullopt},
      {R"(["title"])", std::nullopt},
      {"{not json", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir profile;
    write_file(profile / "applied-modpack.json", c.file);
    EXPECT_EQ(applied_title(profile.path()), c.title) << c.file;
  }
  TempDir empty;
  EXPECT_EQ(applied_title(empty.path()), std::nullopt);
}

// One element that is not a string discards the whole list: ["a",1] gives no names, not just "a".
TEST(ProfilePacks, AddedNamesReadLeniently) {
  const struct {
    const char* file;
    std::vector<std::string> names;
  } cases[] = {
      {R"(["Better Adventures","Simply Optimized"])", {"Better Adventures", "Simply Optimized"}},
      {"[]", {}},
      {R"(["a",1])", {}},
      {R"({"a":1})", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    TempDir profile;
    write_file(profile / "dori-modpacks.json", c.file);
    EXPECT_EQ(added_modpacks(profile.path()), c.names) << c.file;
  }
  TempDir linked;
  write_file(linked / "elsewhere.json", R"(["Hidden"])");
  // The target holds a valid list, so the empty result comes from the link.
  fs::create_symlink(linked / "elsewhere.json", linked / "dori-modpacks.json");
  EXPECT_TRUE(added_modpacks(linked.path()).empty()) << "a link is not followed";
}

TEST(ProfilePacks, RecordingAppendsOnceWithoutWhiteSpace) {
  TempDir profile;
  ASSERT_TRUE(record_added_modpack(profile.path(), "Name"));
  EXPECT_EQ(read_file(profile / "dori-modpacks.json"), R"(["Name"])");
  ASSERT_TRUE(record_added_modpack(profile.path(), "Quote \" and \u00e9"));
  // Adding a known name succeeds and leaves the list as it was.
  ASSERT_TRUE(record_added_modpack(profile.path(), "Name"));
  // Compares the exact bytes: the quote is escaped, é stays as UTF-8, and there is no space or
  // final line break.
  EXPECT_EQ(read_file(profile / "dori-modpacks.json"), "[\"Name\",\"Quote \\\" and \u00e9\"]");
  EXPECT_EQ(added_modpacks(profile.path()), (std::vector<std::string>{"Name", "Quote \" and \u00e9"}));
}

TEST(ProfilePacks, AnUnreadableListIsSetAsideNotLost) {
  TempDir profile;
  write_file(profile / "dori-modpacks.json", "{broken");
  ASSERT_TRUE(record_added_modpack(profile.path(), "Name"));
  EXPECT_EQ(read_file(profile / "dori-modpacks.json"), R"(["Name"])");
  std::vector<std::string> aside;
  // The end of the new file name is not fixed here, so the folder is searched by prefix. Exactly
  // one match with the old bytes is expected.
  for (const auto& entry : fs::directory_iterator(profile.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("dori-modpacks.json.broken-")) aside.push_back(read_file(entry.path()));
  }
  EXPECT_EQ(aside, std::vector<std::string>{"{broken"});
}

TEST(ProfilePacks, AddsAtTheSameTimeKeepEveryName) {
  TempDir profile;
  std::vector<std::thread> adds;
  for (int i = 0; i < 8; ++i) {
    // An add reads the list, appends and writes it back. Without a lock around the whole sequence,
    // two threads could start from the same list and the later write would lose a name.
    adds.emplace_back([&, i] { EXPECT_TRUE(record_added_modpack(profile.path(), "Pack " + std::to_string(i))); });
  }
  // A std::thread must be joined before it is destroyed, and the list is complete only after that.
  // The order of the names is open, so their number is compared.
  for (auto& t : adds) t.join();
  EXPECT_EQ(added_modpacks(profile.path()).size(), 8u);
}

}  // namespace
}  // namespace dori_core::modpack
