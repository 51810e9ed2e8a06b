/*
 * Exercises the per-profile lists of installed content: reading, recording, forgetting and
 * replacing them. The fixture puts real files into the content folders because the reader hides a
 * record whose file is absent, so a test that expects a record back must create its file first.
 * Most cases write raw list text or record an asset, then compare the reader's answer with the
 * bytes on disk, since the two may rightly differ. Others swap the rename step, set links and
 * FIFOs in the list's place, or run several threads against the same list.
 */
#include "dori/core/instance/installed_assets.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "dori/core/env.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "record_test_support.hpp"

namespace {

using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::instance::ContentKind;
using dori_core::instance::forget_installed_asset;
using dori_core::instance::InstalledAsset;
using dori_core::instance::read_installed_assets;
using dori_core::instance::record_installed_asset;
using dori_core::instance::write_installed_assets;
namespace fs = std::filesystem;

// Sets just the two members that most tests compare; the others stay unset and so are left out of
// the written record.
InstalledAsset asset(const std::string& filename, const std::string& project = "P") {
  InstalledAsset a;
  a.project_id = project;
  a.filename = filename;
  return a;
}

// Flattens records to "filename/project" so that content and order can be compared in one go. An
// absent member shows as "-", so a record with a file name alone reads "a.jar/-".
std::vector<std::string> names(const std::vector<InstalledAsset>& list) {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a.filename.value_or("-") + "/" + a.project_id.value_or("-"));
  return out;
}

// Gives each test its own data folder with one profile, "p". Nothing is created up front: a test
// that needs the list file or content files makes them itself.
class InstalledContent : public testing::Test {
 protected:
  // Puts files into the profile's content folder of `kind`.
  void files_present(std::initializer_list<const char*> names, ContentKind kind = ContentKind::Mod) {
    for (const char* n : names) write_file(dori_core::instance::content_dir(kind, dir.path(), "p") / n, "jar");
  }
  fs::path mods_file() const { return dir.path() / "instances" / "p" / "installed-mods.json"; }

  TempDir dir;
};

TEST_F(InstalledContent, RecordReplacesBySameFileNameAndAppendsLast) {
  files_present({"a.jar", "sodium.jar", "b.jar"});
  ASSERT_TRUE(write_installed_assets(dir.path(), "p", ContentKind::Mod,
                                     {asset("a.jar"), asset("sodium.jar", "old"), asset("b.jar")})
                  .ok());
  ASSERT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset("sodium.jar", "new")).ok());
  // The new record does not take over the old one's place. The old sodium.jar entry goes and the
  // new one joins the end, behind b.jar.
  EXPECT_EQ(names(read_installed_assets(dir.path(), "p", ContentKind::Mod)),
            (std::vector<std::string>{"a.jar/P", "b.jar/P", "sodium.jar/new"}));
}

TEST_F(InstalledContent, FirstRecordCreatesTheFileInTheFileForm) {
  files_present({"x.jar"});
  InstalledAsset a;
  a.project_id = "AANobbMI";
  a.filename = "x.jar";
  a.title = "Fast & <Light>";
  a.project_type = "mod";
  // A member the type does not know travels in extra and is written after the known ones.
  a.extra["pinned"] = true;
  ASSERT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, a).ok());
  EXPECT_EQ(read_file(mods_file()),
            "[\n"
            "  {\n"
            "    \"projectId\": \"AANobbMI\",\n"
            "    \"filename\": \"x.jar\",\n"
            "    \"title\": \"Fast \\u0026 \\u003cLight\\u003e\",\n"
            "    \"projectType\": \"mod\",\n"
            "    \"pinned\": true\n"
            "  }\n"
            "]");
  auto back = read_installed_assets(dir.path(), "p", ContentKind::Mod);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].title, "Fast & <Light>");
  EXPECT_EQ(back[0].extra, (dori_core::Json{{"pinned", true}}));
}

TEST_F(InstalledContent, EmptyListAndKindFileNames) {
  record_test::RenameSpy spy;
  ASSERT_TRUE(write_installed_assets(dir.path(), "p", ContentKind::ResourcePack, {}).ok());
  EXPECT_EQ(read_file(dir / "instances/p/installed-resourcepacks.json"), "[]");
  // One write means one rename, and its source must be a temporary file named after the list it
  // replaces.
  ASSERT_EQ(spy.sources().size(), 1u);
  EXPECT_TRUE(record_test::is_random_temp_name(spy.sources()[0].filename().string(), "installed-resourcepacks.json"))
      << spy.sources()[0];
  ASSERT_TRUE(write_installed_assets(dir.path(), "p", ContentKind::ShaderPack, {}).ok());
  EXPECT_TRUE(fs::exists(dir / "instances/p/installed-shaderpacks.json"));
}

// Each row pairs a raw list with the records expected from it. Null elements are skipped, and a
// record matches its file with or without the .disabled suffix on either side. A name with a path
// in it, a missing name or an absent file hides that one record. A wrong type, such as a number as
// title or as an element, empties the whole list, as do a byte order mark and a top-level object.
// For a repeated key the last value counts.
TEST_F(InstalledContent, ReaderRules) {
  files_present({"a.jar", "b.jar.disabled", "c.jar", "d.jar"});
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {R"([null, {"filename": "a.jar"}, {"filename": "c.jar", "title": null}])", {"a.jar/-", "c.jar/-"}},
      {R"([{"filename": "b.jar"}, {"filename": "d.jar.disabled"}])", {"b.jar/-", "d.jar.disabled/-"}},
      {R"([{"filename": "gone.jar"}, {"projectId": "x"}, {"filename": "a.jar"}])", {"a.jar/-"}},
      {R"([{"filename": "A.JAR"}, {"filename": ".disabled"}])", {}},
      {R"([{"filename": "../p/installed-mods.json"}, {"filename": "a.jar"}])", {"a.jar/-"}},
      {R"([{"filename": "a.jar", "title": 3}])", {}},
      {R"([{"filename": "a.jar"}, 5])", {}},
      {R"({"filename": "a.jar"})", {}},
      {"\xEF\xBB\xBF[{\"filename\": \"a.jar\"}]", {}},
      {R"([{"filename": "a.jar", "filename": "c.jar"}])", {"c.jar/-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(mods_file(), c.text);
    EXPECT_EQ(names(read_installed_assets(dir.path(), "p", ContentKind::Mod)), c.want);
  }
  // A profile that was never created reads as an empty list, not as an error.
  EXPECT_TRUE(read_installed_assets(dir.path(), "nobody", ContentKind::Mod).empty());
}

// Nulls are dropped as object members at any depth but kept as array elements, where removing one
// would shift the others. So "x" and meta's "k" vanish while [null,1] stays whole.
TEST_F(InstalledContent, UnknownMembersKeepTheirValuesAndPlacesButNotTheirNulls) {
  files_present({"a.jar", "b.jar"});
  write_file(mods_file(),
             R"([{"a": 1, "filename": "a.jar", "x": null, "title": null, "meta": {"k": null, "l": [null, 1]}, "b": "2"}])");
  auto list = read_installed_assets(dir.path(), "p", ContentKind::Mod);
  ASSERT_EQ(list.size(), 1u);
  // A known member given as null is the same as one not given, and it must not turn up in extra
  // either.
  EXPECT_FALSE(list[0].title.has_value());
  EXPECT_EQ(list[0].extra.dump(), R"({"a":1,"meta":{"l":[null,1]},"b":"2"})");

  // Recording another asset rewrites the whole list, which shows whether the unknown members of
  // a.jar survive a read and write they were not part of.
  ASSERT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset("b.jar")).ok());
  const std::string text = read_file(mods_file());
  // Known members come first in the written record, then the unknown ones in their old order,
  // although "a" stood before "filename" in the input.
  EXPECT_NE(text.find("\"filename\": \"a.jar\",\n    \"a\": 1,\n    \"meta\": {\n      \"l\": [\n        null,"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\"x\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"k\""), std::string::npos) << text;
  EXPECT_EQ(read_installed_assets(dir.path(), "p", ContentKind::Mod)[0].extra, list[0].extra);
}

TEST_F(InstalledContent, DeeplyNestedListReadsAsEmptyAndIsSetAsideOnTheNextWrite) {
  files_present({"a.jar", "b.jar"});
  const std::string deep = dori::testsupport::nested_arrays(dori::testsupport::kDeepLevels);
  write_file(mods_file(), R"([{"filename": "a.jar", "meta": )" + deep + "}]");
  // Both calls run on a worker thread, because the point is that deep nesting is turned down
  // without exhausting the stack. The second call must then work as if there were no list.
  dori::testsupport::run_on_worker([&] {
    EXPECT_TRUE(read_installed_assets(dir.path(), "p", ContentKind::Mod).empty());
    ASSERT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset("b.jar")).ok());
  });
  EXPECT_EQ(names(read_installed_assets(dir.path(), "p", ContentKind::Mod)), (std::vector<std::string>{"b.jar/P"}));
  // The refused text is not lost: exactly one copy of it remains next to the new list.
  EXPECT_EQ(record_test::set_aside_copies(mods_file()).size(), 1u);
}

TEST_F(InstalledContent, ListFileNamesPerKind) {
  const std::pair<ContentKind, const char*> cases[] = {{ContentKind::Mod, "installed-mods.json"},
                                                       {ContentKind::ResourcePack, "installed-resourcepacks.json"},
                                                       {ContentKind::ShaderPack, "installed-shaderpacks.json"}};
  for (const auto& [kind, name] : cases) {
    EXPECT_EQ(dori_core::instance::installed_assets_file(dir.path(), "p", kind), dir / "instances" / "p" / name);
    // The same file name is placed in each kind's own content folder, so a reader looking in
    // another kind's folder would find no file for the record.
    files_present({"x.zip"}, kind);
    write_file(dir / "instances" / "p" / name, R"([{"filename": "x.zip"}])");
    EXPECT_EQ(read_installed_assets(dir.path(), "p", kind).size(), 1u) << name;
  }
}

// Hiding and dropping are separate steps. A read filters gone.jar out but leaves the file's bytes
// alone; the next record call writes the filtered list, and then the entry is really gone.
TEST_F(InstalledContent, RecordOfADeletedFileIsHiddenAndDroppedByTheNextWrite) {
  files_present({"a.jar", "b.jar", "c.jar"});
  const char* text = R"([{"filename": "a.jar"}, {"filename": "gone.jar", "projectId": "G"}, {"filename": "b.jar"}])";
  write_file(mods_file(), text);
  EXPECT_EQ(names(read_installed_assets(dir.path(), "p", ContentKind::Mod)),
            (std::vector<std::string>{"a.jar/-", "b.jar/-"}));
  EXPECT_EQ(read_file(mods_file()), text) << "reading never changes the list";
  ASSERT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset("c.jar")).ok());
  EXPECT_EQ(read_file(mods_file()).find("gone.jar"), std::string::npos);
}

// The game may put links in the content folder or in its place: a record
// whose file or pack folder is only reached through one is not present.
TEST_F(InstalledContent, ALinkToAFileOutsideTheProfileCountsForNoFile) {
  const fs::path outside = dir / "outside";
  write_file(outside / "a.jar", "jar");
  // Named with the suffix because a record for b.jar would also accept b.jar.disabled, so that
  // second lookup has to refuse links as well.
  write_file(outside / "b.jar.disabled", "jar");
  const fs::path mods = dori_core::instance::content_dir(ContentKind::Mod, dir.path(), "p");
  struct Case {
    const char* name;
    std::function<void()> place;
  } cases[] = {
      {"a link in the file's place", [&] { fs::create_symlink(outside / "a.jar", mods / "a.jar"); }},
      {"a link in the switched-off file's place",
       [&] { fs::create_symlink(outside / "b.jar.disabled", mods / "b.jar.disabled"); }},
      {"a link to a folder in the file's place", [&] { fs::create_directory_symlink(outside, mods / "a.jar"); }},
      {"a link in the folder's place",
       [&] {
         // remove works here because the folder was just created empty; the link can then take its
         // name.
         fs::remove(mods);
         fs::create_directory_symlink(outside, mods);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link itself and does not follow it, so the outside files last through
    // all the cases even after the folder was replaced by a link.
    fs::remove_all(mods);
    fs::create_directories(mods);
    c.place();
    // The list names both files in every case. An empty answer therefore means that neither the
    // linked one nor the missing one was accepted.
    write_file(mods_file(), R"([{"filename": "a.jar"}, {"filename": "b.jar"}])");
    EXPECT_TRUE(read_installed_assets(dir.path(), "p", ContentKind::Mod).empty());
  }
}

// The list text is valid and its a.jar exists, so each empty result can only come from the kind or
// the size of the list file.
TEST_F(InstalledContent, OnlyARegularListFileOfSaneSizeIsRead) {
  files_present({"a.jar"});
  const std::string list = R"([{"filename": "a.jar"}])";
  fs::create_directories(mods_file().parent_path());

  write_file(dir / "elsewhere.json", list);
  fs::create_symlink(dir / "elsewhere.json", mods_file());
  EXPECT_TRUE(read_installed_assets(dir.path(), "p", ContentKind::Mod).empty()) << "linked list file";
  // This removes the link, not elsewhere.json. The name has to be free, or mkfifo below would
  // fail.
  fs::remove(mods_file());

  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // a reader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(mods_file().c_str(), 0600), 0);
  EXPECT_TRUE(read_installed_assets(dir.path(), "p", ContentKind::Mod).empty()) << "a FIFO is not waited on";
  fs::remove(mods_file());

  // 33 MiB of trailing spaces is still valid JSON, so a refusal here is due to size and not to
  // syntax.
  write_file(mods_file(), list + std::string(33u << 20, ' '));
  EXPECT_TRUE(read_installed_assets(dir.path(), "p", ContentKind::Mod).empty()) << "oversized list";
}

// Unlike reading, forgetting compares the name exactly: another case or the .disabled form does
// not match a.jar. When the name does match, every record with it goes, here projects 1 and 2
// alike.
TEST_F(InstalledContent, ForgetRemovesExactMatchesOnly) {
  files_present({"a.jar", "b.jar"});
  const char* text =
      R"([{"filename": "a.jar", "projectId": "1"}, {"filename": "b.jar"}, {"filename": "a.jar", "projectId": "2"}])";
  write_file(mods_file(), text);
  for (const char* miss : {"A.jar", "a.jar.disabled", "c.jar", ""}) {
    // A new spy per name shows that a miss performs no rename at all. Comparing the text alone
    // could not tell an untouched file from one rewritten with the same content.
    record_test::RenameSpy spy;
    ASSERT_TRUE(forget_installed_asset(dir.path(), "p", ContentKind::Mod, miss).ok());
    EXPECT_TRUE(spy.sources().empty()) << miss;
  }
  EXPECT_EQ(read_file(mods_file()), text) << "nothing matched: the file is not touched";

  ASSERT_TRUE(forget_installed_asset(dir.path(), "p", ContentKind::Mod, "a.jar").ok());
  EXPECT_EQ(names(read_installed_assets(dir.path(), "p", ContentKind::Mod)), std::vector<std::string>{"b.jar/-"});
}

TEST_F(InstalledContent, ForgetDropsTheRecordOfAFileAlreadyGone) {
  // Removing content moves or deletes the file first, then forgets it.
  files_present({"kept.jar"});
  write_file(mods_file(), R"([{"filename": "gone.jar"}, {"filename": "kept.jar"}, {"filename": "other-gone.jar"}])");
  ASSERT_TRUE(forget_installed_asset(dir.path(), "p", ContentKind::Mod, "gone.jar").ok());
  // The raw text is checked because the reader would hide other-gone.jar anyway, its file being
  // absent. That record must stay, so forgetting does not drop absent files the way recording
  // does.
  const std::string left = read_file(mods_file());
  // The quotes are part of the search, since other-gone.jar also contains gone.jar.
  EXPECT_EQ(left.find("\"gone.jar\""), std::string::npos) << left;
  EXPECT_NE(left.find("kept.jar"), std::string::npos) << left;
  EXPECT_NE(left.find("other-gone.jar"), std::string::npos) << "only the named record goes: " << left;
}

TEST_F(InstalledContent, UnreadableFileIsReplacedByTheNewRecord) {
  // A list over the 32 MiB the reader takes reads as none: it is kept too.
  const std::string too_large = R"([{"filename": "b.jar"}])" + std::string(32u << 20, ' ');
  // One text fails to parse and the other is valid but too long: the spaces alone fill 32 MiB and
  // the record in front pushes it over.
  for (const std::string& before : {std::string("not json"), too_large}) {
    SCOPED_TRACE(before.size());
    files_present({"a.jar"});
    // Clears the copy left by the previous round, so that the count of one below holds for each
    // text.
    dori::testsupport::remove_kept_aside(mods_file());
    write_file(mods_file(), before);
    ASSERT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset("a.jar")).ok());
    EXPECT_EQ(names(read_installed_assets(dir.path(), "p", ContentKind::Mod)), std::vector<std::string>{"a.jar/P"});
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(mods_file().parent_path()))
      if (e.path().filename().string().starts_with("installed-mods.json.broken-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u) << "the unreadable list is kept aside";
    // Compared with == inside EXPECT_TRUE so that a mismatch does not print more than 32 MiB of
    // text.
    EXPECT_TRUE(read_file(aside[0]) == before) << "the copy holds the whole file";
  }
}

TEST_F(InstalledContent, ProfileIdMustBeOnePlainName) {
  // Joined to the instances folder, this id would lead to "escape" directly under the data folder,
  // which is where the next check looks.
  auto st = write_installed_assets(dir.path(), "../escape", ContentKind::Mod, {asset("a.jar")});
  EXPECT_FALSE(st.ok());
  EXPECT_FALSE(fs::exists(dir / "escape"));
  EXPECT_FALSE(record_installed_asset(dir.path(), "", ContentKind::Mod, asset("a.jar")).ok());
}

TEST_F(InstalledContent, FailedWriteKeepsTheOldFile) {
  files_present({"a.jar", "b.jar"});
  ASSERT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset("a.jar")).ok());
  const std::string before = read_file(mods_file());
  {
    // While this spy lives the renames are refused, so both calls must report failure. It goes out
    // of scope before the old content is compared.
    record_test::RenameSpy refuse(true);
    EXPECT_FALSE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset("b.jar")).ok());
    EXPECT_FALSE(forget_installed_asset(dir.path(), "p", ContentKind::Mod, "a.jar").ok());
  }
  EXPECT_EQ(read_file(mods_file()), before);
}

TEST_F(InstalledContent, LauncherContextNamesTheDataFolder) {
  files_present({"pack.zip"}, ContentKind::ResourcePack);
  // The overloads that take an Env must reach the same list as those that take a path, so the
  // record is written through one and read through the other.
  dori_core::Env env;
  env.data_dir = dir.path();
  ASSERT_TRUE(record_installed_asset(env, "p", ContentKind::ResourcePack, asset("pack.zip")).ok());
  EXPECT_EQ(names(read_installed_assets(dir.path(), "p", ContentKind::ResourcePack)),
            std::vector<std::string>{"pack.zip/P"});
  ASSERT_TRUE(forget_installed_asset(env, "p", ContentKind::ResourcePack, "pack.zip").ok());
  // Forgetting the last record leaves an empty array in the file; the file itself is not removed.
  EXPECT_EQ(read_file(dir / "instances/p/installed-resourcepacks.json"), "[]");
}

// Six threads run, two for each kind. Both threads of a kind change the same list file, so a read
// and write that were not held together would lose a "keep" record or bring back a "drop" one.
TEST_F(InstalledContent, ConcurrentRecordsAndRemovalsOverAllKinds) {
  constexpr int kEach = 12;
  const ContentKind kinds[] = {ContentKind::Mod, ContentKind::ResourcePack, ContentKind::ShaderPack};
  for (ContentKind kind : kinds)
    for (int i = 0; i < kEach; ++i)
      files_present({("keep" + std::to_string(i)).c_str(), ("drop" + std::to_string(i)).c_str()}, kind);
  std::vector<std::thread> threads;
  for (ContentKind kind : kinds) {
    // kind is captured by value because the loop variable changes while the threads run. The rest
    // may be captured by reference, as everything is joined before the test ends.
    threads.emplace_back([&, kind] {
      for (int i = 0; i < kEach; ++i)
        EXPECT_TRUE(record_installed_asset(dir.path(), "p", kind, asset("keep" + std::to_string(i))).ok());
    });
    threads.emplace_back([&, kind] {
      for (int i = 0; i < kEach; ++i) {
        const std::string name = "drop" + std::to_string(i);
        // Each name is recorded and forgotten at once, so the list keeps growing and shrinking
        // under the other thread's writes.
        EXPECT_TRUE(record_installed_asset(dir.path(), "p", kind, asset(name)).ok());
        EXPECT_TRUE(forget_installed_asset(dir.path(), "p", kind, name).ok());
      }
    });
  }
  for (auto& t : threads) t.join();
  for (ContentKind kind : kinds) {
    auto list = read_installed_assets(dir.path(), "p", kind);
    // Of the 24 names recorded per kind, the 12 "drop" ones must be gone and the 12 "keep" ones
    // present.
    EXPECT_EQ(list.size(), static_cast<std::size_t>(kEach));
    for (const auto& a : list) EXPECT_EQ(a.filename->rfind("keep", 0), 0u) << *a.filename;
  }
}

// Two threads add different names to one list. If two updates started from the same old content,
// the later write would erase the earlier record and the total would fall short of 30.
TEST_F(InstalledContent, ConcurrentRecordsAllSurvive) {
  constexpr int kEach = 15;
  for (int i = 0; i < kEach; ++i) {
    // All files exist before the threads start. Otherwise a write could drop the other thread's
    // record as having no file.
    files_present({("a" + std::to_string(i)).c_str(), ("b" + std::to_string(i)).c_str()});
  }
  auto worker = [&](const std::string& prefix) {
    for (int i = 0; i < kEach; ++i)
      EXPECT_TRUE(record_installed_asset(dir.path(), "p", ContentKind::Mod, asset(prefix + std::to_string(i))).ok());
  };
  std::thread a(worker, "a");
  std::thread b(worker, "b");
  a.join();
  b.join();
  EXPECT_EQ(read_installed_assets(dir.path(), "p", ContentKind::Mod).size(), 2u * kEach);
}

}  // namespace
