/*
 * Tests the path policy that decides what a sandbox may see and change. The PathPolicy tests build
 * a small real folder tree, because rules and requests are resolved through links before they are
 * compared. From there the tests go from single exposure checks to path resolution, sets of
 * outermost paths, the generated rule lists, and finally classify, which combines these into read
 * and write lists. Many expectations are full error texts, so rewording a message breaks them.
 */
#include "dori/sandbox/backend/pathset.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using namespace modrinth_sandbox::backend::pathset;

// A real folder tree: the policy resolves paths against the file system.
class PathPolicy : public ::testing::Test {
 protected:
  TempDir tmp_;
  // Has to stay below tmp_, since members are initialised in order of declaration. It is canonical
  // so that expected paths equal resolved ones even if the temporary folder is reached through a
  // link.
  fs::path d = fs::canonical(tmp_.path());

  void SetUp() override {
    for (const char* dir : {"a/b/c", "a/c", "home/.ssh", "home/.config/app", "home/Library/Keychains"})
      fs::create_directories(d / dir);
  }

  // "ok rw", "ok ro" or the error text.
  std::string expose(const std::vector<PathRule>& rules, const fs::path& path) {
    PathSet set;
    for (const auto& r : rules) set.add(r);
    auto got = set.check_expose(path);
    if (!got) return got.error().full();
    return *got ? "ok rw" : "ok ro";
  }
};

// Shows how the levels differ. A hard block refuses paths below it and folders that contain it. A
// soft block still allows a folder further down, such as .config/app, but refuses the home around
// it. The write variants reduce access to read-only instead of refusing it, and UnblockRead opens
// a hard-blocked folder for reading only.
TEST_F(PathPolicy, ExposureCheck) {
  const fs::path home = d / "home";
  struct Case {
    std::vector<PathRule> rules;
    fs::path path;
    std::string want;
  };
  const PathRule keychains{Level::HardBlock, home / "Library/Keychains"};
  const PathRule ssh{Level::HardBlock, home / ".ssh"};
  const PathRule config{Level::SoftBlock, home / ".config"};
  const std::vector<Case> cases = {
      {{}, d / "a", "ok rw"},
      {{keychains}, home / "Library",
       "refusing to expose " + (home / "Library").string() +
           " since it contains a blocked path: HardBlock(\"" + (home / "Library/Keychains").string() + "\")"},
      // Matching is ASCII case-folded.
      {{ssh}, home / ".SSH/id_rsa",
       "refusing to expose " + (home / ".SSH/id_rsa").string() + " since it's blocked: HardBlock(\"" +
           (home / ".ssh").string() + "\")"},
      {{config}, home / ".config/app", "ok rw"},
      {{config}, home,
       "refusing to expose " + home.string() + " since it contains a blocked path: SoftBlock(\"" +
           (home / ".config").string() + "\")"},
      {{{Level::HardBlock, d / "a"}, {Level::Unblock, d / "a/b"}}, d / "a/b/c", "ok rw"},
      {{{Level::HardBlock, d / "a"}, {Level::Unblock, d / "a/b"}}, d / "a/c",
       "refusing to expose " + (d / "a/c").string() + " since it's blocked: HardBlock(\"" + (d / "a").string() +
           "\")"},
      // An unblock only counts when it comes later in the list.
      {{{Level::Unblock, d / "a/b"}, {Level::HardBlock, d / "a"}}, d / "a/b/c",
       "refusing to expose " + (d / "a/b/c").string() + " since it's blocked: HardBlock(\"" + (d / "a").string() +
           "\")"},
      {{{Level::HardBlock, d / "a"}, {Level::UnblockRead, d / "a/b"}}, d / "a/b", "ok ro"},
      {{{Level::HardBlockWrite, d / "a"}}, d / "a/b", "ok ro"},
      {{{Level::HardBlockWrite, d / "a"}, {Level::Unblock, d / "a/b"}}, d / "a/b", "ok rw"},
      {{{Level::SoftBlockWrite, d / "a/b"}}, d / "a", "ok ro"},
      {{{Level::SoftBlockWrite, d / "a/b"}}, d / "a/b/c", "ok rw"},
      // A path that does not exist yet, below an existing folder.
      {{}, d / "a/new/file", "ok rw"},
      {{}, d / "a/new/../x", "unable to resolve path " + (d / "a/new/../x").string()},
      {{}, "relative-that-does-not-exist", "unable to resolve path relative-that-does-not-exist"},
      // The prefix test compares whole components.
      {{{Level::HardBlock, d / "a/b"}}, d / "a/bc", "ok rw"},
  };
  for (const auto& c : cases) {
    // Names the path in a failure message, as the cases share one assertion.
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(expose(c.rules, c.path), c.want);
  }
}

TEST_F(PathPolicy, LinksAreJudgedByTheirTarget) {
  // `innocent` resolves to home/.ssh, so a key below it is blocked, although the key does not
  // exist. The message still quotes the path as it was asked for.
  fs::create_directory_symlink(d / "home/.ssh", d / "innocent");
  EXPECT_EQ(expose({{Level::HardBlock, d / "home/.ssh"}}, d / "innocent/key"),
            "refusing to expose " + (d / "innocent/key").string() + " since it's blocked: HardBlock(\"" +
                (d / "home/.ssh").string() + "\")");
  // A rule written through a link still finds what lies below its target.
  EXPECT_EQ(expose({{Level::HardBlock, d / "innocent"}}, d / "home"),
            "refusing to expose " + (d / "home").string() + " since it contains a blocked path: HardBlock(\"" +
                (d / "innocent").string() + "\")");
}

// Links are followed as far as the path exists, and the missing rest is appended unchanged:
// link/missing/x becomes a/b/missing/x.
TEST_F(PathPolicy, ResolvePath) {
  fs::create_directory_symlink(d / "a/b", d / "link");
  EXPECT_EQ(resolve_path(d / "link/c"), d / "a/b/c");
  EXPECT_EQ(resolve_path(d / "link/missing/x"), d / "a/b/missing/x");
  EXPECT_EQ(resolve_path(d / "a/./b/"), d / "a/b");
  // A `..` behind a missing folder is refused, because it cannot be known where that folder would
  // lead once it exists.
  EXPECT_EQ(resolve_path(d / "a/missing/.."), std::nullopt);
  EXPECT_EQ(resolve_path(""), std::nullopt);
}

// The set never holds a path together with one of its parents. Adding /a removes /a/b, and adding
// /a/b afterwards changes nothing, so the order of insertion does not affect the result.
TEST(SortedPathSet, KeepsTheOutermostPaths) {
  SortedPaths s;
  s.insert("/a/b");
  s.insert("/a");
  EXPECT_EQ(s.paths(), (std::vector<fs::path>{"/a"}));
  s.insert("/a/b");
  s.insert("/a");
  EXPECT_EQ(s.paths(), (std::vector<fs::path>{"/a"}));

  SortedPaths t;
  for (const char* p : {"/x/bc", "/x/b/c", "/x/b/d", "/w", "/x/a"}) t.insert(p);
  EXPECT_EQ(t.paths(), (std::vector<fs::path>{"/w", "/x/a", "/x/b/c", "/x/b/d", "/x/bc"}));
  // Replaces /x/b/c and /x/b/d, but leaves /x/bc, which shares only the first letters of a name.
  t.insert("/x/b");
  EXPECT_EQ(t.paths(), (std::vector<fs::path>{"/w", "/x/a", "/x/b", "/x/bc"}));

  // /w/inner was asked for reading but disappears into the writable /w; `writable` holds the write
  // list alone.
  const auto sets = split_read_write({"/r", "/w/inner"}, {"/w", "/x"});
  EXPECT_EQ(sets.all.paths(), (std::vector<fs::path>{"/r", "/w", "/x"}));
  EXPECT_EQ(sets.writable.paths(), (std::vector<fs::path>{"/w", "/x"}));
}

TEST_F(PathPolicy, SearchPathRules) {
  // Seven entries give two rules: the two empty ones, the relative `bin`, the root and the kept
  // home are all passed over. home/bin gets its rule although the folder does not exist in the
  // tree.
  const auto rules = write_protect_search_path("::bin:/:" + (d / "a/b").string() + ":" + (d / "home").string() +
                                                   ":" + (d / "home/bin").string(),
                                               dori::ascii::lower((d / "home").string()));
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].diagnostic(), "SoftBlockWrite(\"" + (d / "a/b").string() + "\")");
  // A folder inside the kept home is protected; the home itself is not.
  EXPECT_EQ(rules[1].path, d / "home/bin");
  EXPECT_TRUE(write_protect_search_path("/usr/bin", std::nullopt).size() == 1);
}

// The sizes stand for four groups in a fixed order, 85 rules in all. Indexes 54, 55 and 59 sit on
// the borders between groups, so adding or removing a path means adjusting the counts and the
// indexes behind it.
TEST(BlockedPaths, GroupsInOrder) {
  const auto rules = blocked_paths("/h");
  ASSERT_EQ(rules.size(), 55u + 4u + 25u + 1u);
  EXPECT_EQ(rules.front().diagnostic(), "HardBlock(\"/h/.aws\")");
  EXPECT_EQ(rules[13].path, fs::path("/h/.config/discorddevelopment"));
  EXPECT_EQ(rules[54].path, fs::path("/h/snap/firefox"));
  EXPECT_EQ(rules[55].path, fs::path("/h/Library/Application Support/minecraft/launcher_accounts.json"));
  EXPECT_EQ(rules[59].path, fs::path("/h/Library/Application Support/BraveSoftware"));
  EXPECT_EQ(rules.back().diagnostic(), "HardBlockWrite(\"/h/Library/LaunchAgents\")");
  // Quotes and backslashes inside a path are escaped with a backslash in the text.
  EXPECT_EQ(PathRule({Level::Unblock, "/a \"q\"\\b"}).diagnostic(), R"(Unblock("/a \"q\"\\b"))");
}

TEST_F(PathPolicy, ClassifiedExposure) {
  // The file has to exist: it is then missing from the read list below because a/c covers it, not
  // because it was not found.
  write_file(d / "a/c/file.txt", "x");
  const std::vector<PathRule> rules = {{Level::HardBlockWrite, d / "a/c"}, {Level::HardBlock, d / "home/.ssh"}};
  auto got = classify(rules, {d / "a/b/c", d / "a/b", d / "a/c/file.txt", d / "a/b/missing", d / "ghost/x"},
                      {d / "home", d / "a/c", d / "home/.config/app", d / "a/b/c"});
  // home holds .ssh: the writable exposure is refused as a whole.
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().full().find("contains a blocked path: HardBlock"), std::string::npos);

  // The writable a/b/c absorbs the same path from the read list, while its parent a/b stays
  // readable. Without the request for home, nothing contains .ssh any more and the call succeeds.
  got = classify(rules, {d / "a/b/c", d / "a/b", d / "a/c/file.txt", d / "a/b/missing", d / "home/.config"},
                 {d / "a/c", d / "home/.config/app", d / "a/b/c", d / "home/new"});
  ASSERT_TRUE(got) << got.error().full();
  // a/c was asked writable but is write-blocked; paths inside a writable
  // folder and paths that do not exist are left out.
  EXPECT_EQ(got->read, (std::vector<fs::path>{d / "a/b", d / "a/c", d / "home/.config"}));
  EXPECT_EQ(got->write, (std::vector<fs::path>{d / "a/b/c", d / "home/.config/app"}));
}

}  // namespace
