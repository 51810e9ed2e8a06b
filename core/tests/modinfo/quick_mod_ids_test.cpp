/*
 * Builds jars in temporary folders and checks the id and name that quick_mod_ids reports for each
 * path. The tests go from the metadata text itself, through paths that yield nothing, to the
 * memory the function keeps for the life of the process. Because the first answer for a path
 * stays, a test needs paths not asked about before, which fresh folders and numbered file names
 * give it. Rewriting or removing a jar after the first call is how the tests tell a remembered
 * answer from a new read.
 */
#include "dori/core/modinfo/quick_mod_ids.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/temp_home.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_zip;
using dori_core::modinfo::quick_mod_ids;
using dori_core::modinfo::QuickModIds;

const std::nullopt_t none = std::nullopt;

// The binary class entry beside the metadata makes the lookup pick its member by name.
void write_fabric_jar(const fs::path& path, const std::string& json) {
  write_zip(path, {{"fabric.mod.json", json}, {"a/B.class", "\xCA\xFE\xBA\xBE"}});
}

TEST(QuickModIds, FabricMetadata) {
  struct Case {
    std::string json;
    QuickModIds expected;
  };
  // Scalars become text (5 gives "5"), arrays and objects become compact JSON, and lower-casing
  // touches the id but not the name. U+0130 lower-cases to i plus a combining dot, hence the
  // longer expected id. A null or absent id still leaves the name, while a root that is no object,
  // or broken JSON, gives neither. A leading byte order mark and raw tabs or line breaks inside
  // strings are accepted.
  const Case cases[] = {
      {R"({"id":"Sodium","name":"Sodium","version":"0.5.8"})", {"sodium", "Sodium"}},
      {R"({"id":5})", {"5", none}},
      {R"({"id":true,"name":2.5})", {"true", "2.5"}},
      {R"({"id":["A","b"],"name":{"x":1}})", {R"(["a","b"])", R"({"x":1})"}},
      {R"({"id":null,"name":"Only A Name"})", {none, "Only A Name"}},
      {R"({"name":"No Id"})", {none, "No Id"}},
      {"{\"id\":\"\xC3\x84rger\xC4\xB0\",\"name\":\"\xC3\x84rger\"}", {"\xC3\xA4rgeri\xCC\x87", "\xC3\x84rger"}},
      {"\xEF\xBB\xBF{\"id\":\"Tab\tMod\",\"name\":\"Line\nBreak\"}", {"tab\tmod", "Line\nBreak"}},
      {R"([{"id":"sodium"}])", {none, none}},
      {R"("sodium")", {none, none}},
      {R"({"id":"sodium")", {none, none}},
      {"", {none, none}},
  };
  TempDir temp;
  int n = 0;
  for (const Case& c : cases) {
    // A shared file name would make each later case get the first case's answer.
    const fs::path jar = temp / ("mod" + std::to_string(n++) + ".jar");
    write_fabric_jar(jar, c.json);
    EXPECT_EQ(quick_mod_ids(jar), c.expected) << c.json;
  }
}

TEST(QuickModIds, FilesWithoutUsableMetadata) {
  TempDir temp;
  write_zip(temp / "forge.jar", {{"META-INF/mods.toml", "modId=\"x\""}});
  write_zip(temp / "nested.jar", {{"META-INF/fabric.mod.json", R"({"id":"x"})"}});
  write_zip(temp / "folder.jar", {{"fabric.mod.json/", ""}});
  dori::testsupport::write_file(temp / "plain.jar", "not an archive");
  fs::create_directories(temp / "dir.jar");
  // A plain open for reading waits on a FIFO until a writer comes, so a lookup that did this would
  // hang here.
  ASSERT_EQ(mkfifo((temp / "fifo.jar").c_str(), 0600), 0);
  // A link to a jar elsewhere, and a jar in a linked folder: never followed.
  fs::create_directories(temp / "elsewhere");
  write_fabric_jar(temp / "elsewhere" / "good.jar", R"({"id":"good"})");
  fs::create_symlink(temp / "elsewhere" / "good.jar", temp / "link.jar");
  fs::create_directory_symlink(temp / "elsewhere", temp / "linked");
  for (const char* name : {"forge.jar", "nested.jar", "folder.jar", "plain.jar", "dir.jar", "fifo.jar", "missing.jar",
                           "link.jar", "linked/good.jar"}) {
    EXPECT_EQ(quick_mod_ids(temp / name), QuickModIds{}) << name;
  }
  // The same jar answers under its direct path, so the empty results for link.jar and
  // linked/good.jar come from the links.
  EXPECT_EQ(quick_mod_ids(temp / "elsewhere" / "good.jar"), (QuickModIds{"good", none}));
}

TEST(QuickModIds, FirstAnswerStaysForTheProcess) {
  TempDir temp;
  const fs::path forge = temp / "forge.jar";
  const fs::path fabric = temp / "sodium.jar";
  const fs::path missing = temp / "later.jar";
  write_zip(forge, {{"META-INF/mods.toml", "modId=\"x\""}});
  write_fabric_jar(fabric, R"({"id":"sodium","name":"Sodium"})");
  // These calls settle the answers, the empty ones for a jar without fabric metadata and for an
  // absent file included.
  ASSERT_EQ(quick_mod_ids(forge), QuickModIds{});
  ASSERT_EQ(quick_mod_ids(fabric), (QuickModIds{"sodium", "Sodium"}));
  ASSERT_EQ(quick_mod_ids(missing), QuickModIds{});

  write_fabric_jar(forge, R"({"id":"now_fabric"})");
  write_fabric_jar(fabric, R"({"id":"iris","name":"Iris"})");
  write_fabric_jar(missing, R"({"id":"late"})");
  EXPECT_EQ(quick_mod_ids(forge), QuickModIds{});
  EXPECT_EQ(quick_mod_ids(fabric), (QuickModIds{"sodium", "Sodium"}));
  EXPECT_EQ(quick_mod_ids(missing), QuickModIds{});

  // The same path spelt with a doubled separator is the same entry.
  fs::remove(fabric);
  // The jar is gone by now, so "sodium" can come from memory alone.
  EXPECT_EQ(quick_mod_ids(fs::path(temp.path().string() + "//sodium.jar")), (QuickModIds{"sodium", "Sodium"}));
}

TEST(QuickModIds, SpellingsOfOnePathShareOneAnswer) {
  TempDir temp;
  fs::create_directories(temp / "mods");
  const fs::path jar = temp / "mods" / "lithium.jar";
  write_fabric_jar(jar, R"({"id":"lithium","name":"Lithium"})");
  ASSERT_EQ(quick_mod_ids(jar), (QuickModIds{"lithium", "Lithium"}));
  // With the jar removed, a spelling treated as a path of its own would come back empty.
  fs::remove(jar);
  const std::string base = temp.path().string();
  for (const std::string& spelling : {base + "/mods/./lithium.jar", base + "/./mods/lithium.jar",
                                      base + "/mods//lithium.jar", base + "/mods/lithium.jar/"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(quick_mod_ids(fs::path(spelling)), (QuickModIds{"lithium", "Lithium"}));
  }
  // ".." is a component of its own: it does not fold into the folder before it.
  EXPECT_EQ(quick_mod_ids(fs::path(base + "/mods/x/../lithium.jar")), QuickModIds{});
}

TEST(QuickModIds, ManyThreadsAtOnce) {
  TempDir temp;
  constexpr int kJars = 24;
  for (int i = 0; i < kJars; ++i) {
    write_fabric_jar(temp / ("m" + std::to_string(i) + ".jar"),
                     R"({"id":"Mod)" + std::to_string(i) + R"(","name":"Mod )" + std::to_string(i) + "\"}");
  }
  // One counter per thread, so the increments need no lock.
  std::vector<int> wrong(8, 0);
  {
    // The jthread destructors join at the end of this block, so the counters are final before they
    // are read below.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 3; ++round) {
          for (int i = 0; i < kJars; ++i) {
            // Thread t starts 3 * t jars in: thread 7 begins at 21 and wraps to 0 after 23. The
            // threads so mix first reads with remembered answers.
            const int at = (i + t * 3) % kJars;
            const QuickModIds expected{"mod" + std::to_string(at), "Mod " + std::to_string(at)};
            if (quick_mod_ids(temp / ("m" + std::to_string(at) + ".jar")) != expected) ++wrong[t];
          }
        }
      });
    }
  }
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
