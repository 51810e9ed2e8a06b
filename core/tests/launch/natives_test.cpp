/*
 * Checks how native libraries get from jars into a profile's natives folder. The ExtractJar tests
 * call extract_jar directly on hostile, oversized or broken archives and look at what was written
 * and logged. NativesTest goes through extract_natives, which takes the version's libraries and
 * the loader's, downloads the jars that apply to Linux, verifies them and unpacks them into an
 * emptied folder. HeldNativesTest covers the case where that folder cannot be emptied, in a child
 * process with a fake clock, and reads the outcome back from a report file.
 */
#include "dori/core/launch/natives.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log.hpp"
#include "dori/core/log_file.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "game_files_fixture.hpp"
#include "log_capture.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = dori_core::launch;
using dori::testsupport::FakeClock;
using dori::testsupport::GameFilesTest;
using dori::testsupport::kAbcSha1;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::Json;
using dori::testsupport::Files;

using JarEntry = dori::testsupport::ZipMember;
constexpr auto& write_jar = dori::testsupport::write_zip;
using dori::testsupport::files_under;

// Puts the server's address in place of each '@' in a JSON text, so "@/repo" becomes the base
// followed by "/repo". The search resumes behind the inserted base, so a base that itself held an
// '@' would not be expanded again without end. The JSON texts given to it must not use '@' for
// anything else.
std::string with_base(std::string json, const std::string& base) {
  for (std::size_t at = json.find('@'); at != std::string::npos; at = json.find('@', at + base.size())) {
    json.replace(at, 1, base);
  }
  return json;
}

TEST(ExtractJar, WritesOnlyRegularFilesInsideTheFolder) {
  TempDir dir;
  LogCapture log;
  const fs::path jar = dir / "hostile.jar";
  // The folder sits one level down and does not exist yet. An entry such as ../up.so would
  // therefore land in box, still inside the temporary folder, where the file listing below would
  // reveal it.
  const fs::path folder = dir / "box" / "natives";
  const std::vector<JarEntry> entries = {
      {"META-INF/", ""},
      {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
      {"liblwjgl.so", "lwjgl"},
      {"linux/x64/", ""},
      {"empty/", ""},
      {"linux/x64/libglfw.so", "glfw", S_IFREG | 0755},
      {"a..b.so", "dots in a name"},
      {"../up.so", "x"},
      {"a/../../up2.so", "x"},
      {"sub/../inside.so", "x"},
      {(dir / "absolute.so").string(), "x"},
      {"C:/drive.so", "x"},
      {"win\\back.so", "x"},
      {"link.so", "../../../../etc/passwd", S_IFLNK | 0777},
      {"fifo", "", S_IFIFO | 0644},
  };
  write_jar(jar, entries);

  ASSERT_TRUE(launch::extract_jar(jar, folder));
  // Names meant for another system's paths (drive letters, backslashes) are
  // refused like a climb out of the folder.
  EXPECT_EQ(files_under(dir.path()),
            (Files{"hostile.jar", "box/natives/liblwjgl.so", "box/natives/linux/x64/libglfw.so", "box/natives/a..b.so",
                   "box/natives/inside.so"}));
  EXPECT_EQ(read_file(folder / "linux" / "x64" / "libglfw.so"), "glfw");
  EXPECT_EQ(read_file(folder / "a..b.so"), "dots in a name");
  // Entries that are folders create nothing by themselves; linux/x64 exists only because a file
  // was written into it.
  EXPECT_FALSE(fs::exists(folder / "empty"));
  // The five are ../up.so, a/../../up2.so, the absolute name, C:/drive.so and win\back.so. The
  // link and the fifo are passed over without such a warning, because their names are fine and
  // only their kind is not.
  EXPECT_EQ(log.count("[WARN] [launch] hostile.jar: entry "), 5u);
  EXPECT_TRUE(log.has("[WARN] [launch] hostile.jar: entry C:/drive.so refused: its name would leave the natives folder"));
  EXPECT_TRUE(log.has("[WARN] [launch] hostile.jar: entry win\\back.so refused: its name would leave the natives folder"));
  EXPECT_TRUE(log.has("[WARN] [launch] hostile.jar: entry ../up.so refused: its name would leave the natives folder"));
  EXPECT_TRUE(
      log.has("[WARN] [launch] hostile.jar: entry a/../../up2.so refused: its name would leave the natives folder"));
}

TEST(ExtractJar, DotStepsAreResolvedWithinTheFolderAndExistingFilesOverwritten) {
  TempDir dir;
  LogCapture log;
  const fs::path folder = dir / "natives";
  // The old content is longer than the new, so a write that did not truncate the file would leave
  // a tail that the comparison with "new" catches.
  write_file(folder / "libold.so", "old bytes, longer than the new ones");
  // Steps are resolved by name: a/./b/../../libold.so goes down two folders and up two, which
  // leaves libold.so. Likewise ./x//y/../libz.so becomes x/libz.so. The names ".." and "a/.."
  // resolve to no file inside the folder, so together with the backslash name they make the three
  // warnings counted below.
  write_jar(dir / "n.jar", {{"a/./b/../../libold.so", "new"},
                            {"./x//y/../libz.so", "z"},
                            {"..", "x"},
                            {"a/..", "x"},
                            {"..\\up.so", "refused: a backslash"}});
  ASSERT_TRUE(launch::extract_jar(dir / "n.jar", folder));
  EXPECT_EQ(files_under(folder), (Files{"libold.so", "x/libz.so"}));
  EXPECT_EQ(read_file(folder / "libold.so"), "new");
  EXPECT_EQ(log.count("[WARN] [launch] n.jar: entry "), 3u);
}

TEST(ExtractJar, StopsAtTheUnpackedSizeLimit) {
  TempDir dir;
  const fs::path folder = dir / "natives";
  write_jar(dir / "big.jar", {{"a.so", std::string(3000, 'a')}, {"b.so", std::string(3000, 'b')}});
  // The limit applies to the sum over all entries. After a.so 3000 of 4000 bytes are used, and
  // b.so would bring the total to 6000, so the call fails there and names b.so. Files written
  // before that point stay, so a failed call can leave a partly filled folder.
  auto st = launch::extract_jar(dir / "big.jar", folder, 4000);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text(), "The natives jar is too large to unpack: b.so");
  EXPECT_EQ(files_under(folder), (Files{"a.so"}));
  // The limit is inclusive: 3000 + 3000 is exactly 6000 and passes. The a.so left by the first
  // call is simply overwritten.
  EXPECT_TRUE(launch::extract_jar(dir / "big.jar", folder, 6000));
}

TEST(ExtractJar, NeverWritesThroughALinkInTheFolder) {
  TempDir dir;
  write_file(dir / "outside.txt", "keep");
  fs::create_directories(dir / "natives");
  fs::create_symlink(dir / "outside.txt", dir / "natives" / "lib.so");
  write_jar(dir / "n.jar", {{"lib.so", "evil"}});
  // A link in the place of the target makes the whole call fail; it is neither followed nor
  // quietly replaced.
  EXPECT_FALSE(launch::extract_jar(dir / "n.jar", dir / "natives"));
  EXPECT_EQ(read_file(dir / "outside.txt"), "keep");
}

// Links to folders anywhere on the way down are not followed either, also
// when the folder was not emptied before.
TEST(ExtractJar, NeverWritesThroughALinkedFolderOnTheWay) {
  struct Case {
    const char* link;   // where the link stands, inside the natives folder
    const char* entry;  // what the jar writes through it
  };
  // The links stand at the first level and one level deeper. The folder x64 already exists behind
  // the link, so linux/x64/lib.so would succeed if links were followed. The last name resolves to
  // a/b/lib.so and so still passes through the link a/b, although its text does not contain that
  // path.
  const Case cases[] = {
      {"linux", "linux/lib.so"},
      {"linux", "linux/x64/lib.so"},
      {"a/b", "a/b/lib.so"},
      {"a/b", "a/./b/c/../lib.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    TempDir dir;
    fs::create_directories(dir / "outside" / "x64");
    fs::create_directories((dir / "natives" / c.link).parent_path());
    fs::create_directory_symlink(dir / "outside", dir / "natives" / c.link);
    // The harmless entry comes first, so finding it afterwards shows that the call got as far as
    // the linked entry and failed there.
    write_jar(dir / "n.jar", {{"first.so", "fine"}, {c.entry, "evil"}});
    EXPECT_FALSE(launch::extract_jar(dir / "n.jar", dir / "natives"));
    EXPECT_EQ(files_under(dir / "outside"), Files{});
    EXPECT_EQ(read_file(dir / "natives" / "first.so"), "fine");
  }
}

TEST(ExtractJar, AFileThatIsNotAZipFails) {
  TempDir dir;
  write_file(dir / "broken.jar", "not a zip at all");
  auto st = launch::extract_jar(dir / "broken.jar", dir / "natives");
  ASSERT_FALSE(st);
  // rfind with position 0 tests for a prefix. The reason after the colon is left out of the
  // comparison and only printed on failure.
  EXPECT_EQ(st.error().text().rfind("Couldn't open " + (dir / "broken.jar").string() + ": ", 0), 0u)
      << st.error().text();
  EXPECT_FALSE(fs::exists(dir / "natives"));
}

class NativesTest : public GameFilesTest {
 protected:
  fs::path natives() const { return dir_ / "profile" / "natives"; }
  fs::path library(const std::string& relative) const { return gamedata() / "libraries" / relative; }

  // Serves a jar holding one file `so` at `path` and returns its SHA-1.
  std::string serve_jar(const std::string& path, const std::string& so) {
    // The jar is built inside the test's own folder and removed again after hashing, because some
    // tests expect that whole folder to be empty afterwards. The server keeps the bytes. If
    // hashing fails the result is an empty text, which then fails the test that uses it as a
    // checksum.
    const fs::path built = dir_ / "built.jar";
    write_jar(built, {{so, "native " + so}, {"META-INF/MANIFEST.MF", "m"}});
    server_.route("GET", path, Reply::text(read_file(built)));
    auto sha1 = dori_core::download::sha1_file(built);
    fs::remove(built);
    return sha1 ? *sha1 : "";
  }

  // Both arguments are JSON arrays as text, first the version's libraries and then the loader's,
  // with '@' standing for the server. The two kinds are read by different rules, so passing "[]"
  // for one of them tests the other alone.
  dori::Result<fs::path> extract(const std::string& version, const std::string& loader) {
    return launch::extract_natives(env_, natives(), Json::parse(with_base(version, server_.base_url())),
                                   Json::parse(with_base(loader, server_.base_url())));
  }

  // A set, so the order of the requests and any repeats do not matter to the comparisons.
  std::set<std::string> requested() const {
    std::set<std::string> out;
    for (const auto& request : server_.requests()) out.insert(request.path);
    return out;
  }
};

TEST_F(NativesTest, VersionEntriesForLinuxAreDownloadedAndExtracted) {
  const std::string sha1 = serve_jar("/v/lwjgl.jar", "liblwjgl.so");
  // Only the first entry is complete, and its ${arch} becomes 64, which picks the classifier
  // natives-linux-64. The others each miss one condition and are skipped without an error. In
  // s:arch-kept the classifier is literally named n-${arch}, but the lookup happens after the
  // replacement, asks for n-64 and finds nothing.
  const std::string version = R"([
    {"name":"org.lwjgl:lwjgl:3.3.3","natives":{"linux":"natives-linux-${arch}"},
     "downloads":{"classifiers":{"natives-linux-64":{"path":"org/lwjgl/3.3.3/lwjgl-natives.jar","url":"@/v/lwjgl.jar",
       "sha1":")" + sha1 + R"("}}}},
    {"name":"s:osx-only:1","rules":[{"action":"allow","os":{"name":"osx"}}],"natives":{"linux":"n"},
     "downloads":{"classifiers":{"n":{"path":"s/1.jar","url":"@/skip/1.jar"}}}},
    {"name":"s:no-linux:1","natives":{"osx":"n"},"downloads":{"classifiers":{"n":{"path":"s/2.jar","url":"@/skip/2.jar"}}}},
    {"name":"s:linux-not-text:1","natives":{"linux":7},"downloads":{"classifiers":{"7":{"path":"s/3.jar","url":"@/skip/3.jar"}}}},
    {"name":"s:other-classifier:1","natives":{"linux":"n"},"downloads":{"classifiers":{"m":{"path":"s/4.jar","url":"@/skip/4.jar"}}}},
    {"name":"s:arch-kept:1","natives":{"linux":"n-${arch}"},"downloads":{"classifiers":{"n-${arch}":{"path":"s/5.jar","url":"@/skip/5.jar"}}}},
    {"name":"s:not-an-object:1","natives":{"linux":"n"},"downloads":{"classifiers":{"n":"@/skip/6.jar"}}},
    {"name":"s:no-path:1","natives":{"linux":"n"},"downloads":{"classifiers":{"n":{"url":"@/skip/7.jar"}}}},
    {"name":"s:no-url:1","natives":{"linux":"n"},"downloads":{"classifiers":{"n":{"path":"s/8.jar"}}}},
    {"name":"s:url-not-text:1","natives":{"linux":"n"},"downloads":{"classifiers":{"n":{"path":"s/9.jar","url":9}}}},
    {"name":"s:no-downloads:1","natives":{"linux":"n"}},
    "not an object"
  ])";

  auto folder = extract(version, "[]");
  ASSERT_TRUE(folder) << folder.error().full();
  EXPECT_EQ(*folder, natives());
  // Each skipped entry that has a url uses its own number under /skip, so a wrong download would
  // show in this set which entry caused it.
  EXPECT_EQ(requested(), std::set<std::string>{"/v/lwjgl.jar"});
  EXPECT_EQ(files_under(natives()), Files{"liblwjgl.so"});
  EXPECT_EQ(read_file(natives() / "liblwjgl.so"), "native liblwjgl.so");
  EXPECT_TRUE(fs::exists(library("org/lwjgl/3.3.3/lwjgl-natives.jar")));
}

TEST_F(NativesTest, VersionJarWithTheWrongChecksumIsNotExtracted) {
  serve_jar("/v/lwjgl.jar", "liblwjgl.so");
  // The jar is served intact and the stated SHA-1 is well formed but belongs to other bytes, so
  // only the comparison after the download can fail. The rejected file must not stay among the
  // libraries either, where a later start could find it.
  const std::string version = R"([{"name":"a:b:1","natives":{"linux":"n"},"downloads":{"classifiers":{"n":
    {"path":"a/b.jar","url":"@/v/lwjgl.jar","sha1":")" + std::string(kAbcSha1) + R"("}}}}])";
  auto folder = extract(version, "[]");
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().full().find("Checksum mismatch"), std::string::npos) << folder.error().full();
  EXPECT_EQ(files_under(natives()), Files{});
  EXPECT_FALSE(fs::exists(library("a/b.jar")));
}

TEST_F(NativesTest, HostileClassifierPathsAreRefusedBeforeAnyByteIsWritten) {
  serve_jar("/v/evil.jar", "evil.so");
  // Climbing, absolute, drive-letter and backslash paths and the empty path are all refused. For
  // the empty one the expected message simply ends after "path ".
  for (const char* path : {"../../evil.jar", "a/../../../evil.jar", "/tmp/evil.jar", "C:/evil.jar", "a\\..\\evil.jar",
                           ""}) {
    // dump() quotes and escapes the path, so the backslashes in a\..\evil.jar reach the code as
    // backslashes and not as broken JSON escapes.
    const std::string version = std::string(R"([{"name":"e:v:1","natives":{"linux":"n"},"downloads":{"classifiers":)") +
                                R"({"n":{"path":)" + Json(path).dump() + R"(,"url":"@/v/evil.jar"}}}}])";
    auto folder = extract(version, "[]");
    ASSERT_FALSE(folder) << path;
    EXPECT_EQ(folder.error().text(), std::string("refused natives path ") + path);
    // The refusal comes before the download: the server sees no request, although it has a jar
    // ready at that url.
    EXPECT_EQ(server_.requests().size(), 0u) << path;
    EXPECT_EQ(files_under(dir_.path()), Files{}) << path;
  }
}

TEST_F(NativesTest, LoaderEntriesComeFromTheirMavenRepositoryWithThePublishedChecksum) {
  const std::string lwjgl = "/repo/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar";
  const std::string glfw = "/fabric/net/fabricmc/glfw/1.0/glfw-1.0-natives-64.jar";
  // One checksum is published with a trailing newline and the other without; both must be
  // accepted.
  server_.route("GET", lwjgl + ".sha1", Reply::text(serve_jar(lwjgl, "liblwjgl.so") + "\n"));
  server_.route("GET", glfw + ".sha1", Reply::text(serve_jar(glfw, "libglfw.so")));
  // Loader entries carry no path, so it is built from the name: org.lwjgl:lwjgl:3.3.3 with
  // natives-linux gives org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar below the entry's url.
  // The entry without a url is fetched from below /fabric. An entry with a downloads member, even
  // an empty one, is not looked up this way, and entries without a Linux classifier or a name are
  // skipped.
  const char* loader = R"([
    {"name":"org.lwjgl:lwjgl:3.3.3","url":"@/repo","natives":{"linux":"natives-linux"}},
    {"name":"net.fabricmc:glfw:1.0","natives":{"linux":"natives-${arch}"}},
    {"name":"s:has-downloads:1","url":"@/skip","natives":{"linux":"natives-linux"},"downloads":{}},
    {"name":"s:no-natives:1","url":"@/skip"},
    {"name":"s:osx-natives:1","url":"@/skip","natives":{"osx":"natives-osx"}},
    {"url":"@/skip","natives":{"linux":"natives-linux"}}
  ])";

  auto folder = extract("[]", loader);
  ASSERT_TRUE(folder) << folder.error().full();
  EXPECT_EQ(requested(), (std::set<std::string>{lwjgl, lwjgl + ".sha1", glfw, glfw + ".sha1"}));
  EXPECT_EQ(files_under(natives()), (Files{"liblwjgl.so", "libglfw.so"}));
  EXPECT_TRUE(fs::exists(library("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar")));
  EXPECT_TRUE(fs::exists(library("net/fabricmc/glfw/1.0/glfw-1.0-natives-64.jar")));
}

TEST_F(NativesTest, LoaderEntryFailures) {
  const std::string jar = "/fabric/g/a/1/a-1-natives-linux.jar";
  const std::string sha1 = serve_jar(jar, "liba.so");
  // Unlike the skipped entries above, these apply to Linux and must stop the call. The message for
  // a bad classifier still names the library, since the check covers the path made from both. A
  // checksum that cannot be fetched is an error too, so a loader jar is never unpacked unverified.
  struct Case {
    const char* name;
    const char* entry;
    Reply published;
    const char* message_part;
  } cases[] = {
      {"two parts", R"({"name":"g:a","natives":{"linux":"natives-linux"}})", Reply::text(sha1), "bad library name g:a"},
      {"artifact leaves the repository", R"({"name":"g:..:1","natives":{"linux":"natives-linux"}})",
       Reply::text(sha1), "bad library name g:..:1"},
      {"group leaves the repository", R"({"name":"..:a:1","natives":{"linux":"natives-linux"}})", Reply::text(sha1),
       "bad library name ..:a:1"},
      {"classifier leaves the repository", R"({"name":"g:a:1","natives":{"linux":"../x"}})", Reply::text(sha1),
       "bad library name g:a:1"},
      {"wrong published checksum", R"({"name":"g:a:1","natives":{"linux":"natives-linux"}})",
       Reply::text(kAbcSha1), "Checksum mismatch"},
      {"no published checksum", R"({"name":"g:a:1","natives":{"linux":"natives-linux"}})",
       Reply::text("missing", 404), "published checksum"},
      {"plain http elsewhere", R"({"name":"g:a:1","url":"http://maven.example.invalid","natives":{"linux":"n"}})",
       Reply::text(sha1), "https"},
  };
  for (const auto& c : cases) {
    // All cases share one jar; only the answer for its checksum is replaced in each round.
    server_.route("GET", jar + ".sha1", c.published);
    auto folder = extract("[]", std::string("[") + c.entry + "]");
    ASSERT_FALSE(folder) << c.name;
    EXPECT_NE(folder.error().full().find(c.message_part), std::string::npos) << c.name << ": " << folder.error().full();
    EXPECT_EQ(files_under(natives()), Files{}) << c.name;
  }
}

// Two kinds of cleaning happen even with no libraries. Everything inside the natives folder goes,
// with links removed as links, so keep.txt behind one of them survives. Next to it, real folders
// named natives- plus something are removed, while a file or a link with such a name stays, and so
// does nativesX, which lacks the hyphen.
TEST_F(NativesTest, EmptiesTheFolderAndRemovesOldAlternatives) {
  const fs::path profile = dir_ / "profile";
  write_file(dir_ / "outside" / "keep.txt", "keep");
  write_file(natives() / "old.so", "o");
  write_file(natives() / "sub" / "deep" / "old.so", "o");
  fs::create_symlink(dir_ / "outside", natives() / "link");
  fs::create_symlink(dir_ / "nowhere", natives() / "dangling");
  write_file(profile / "natives-1700000000000" / "x.so", "x");
  write_file(profile / "natives-old" / "x.so", "x");
  write_file(profile / "natives-file", "kept: not a folder");
  fs::create_symlink(dir_ / "outside", profile / "natives-link");
  write_file(profile / "nativesX" / "y", "y");
  write_file(profile / "other" / "z", "z");
  FakeClock clock;
  LogCapture log;

  auto folder = extract("[]", "[]");
  ASSERT_TRUE(folder) << folder.error().full();
  EXPECT_EQ(*folder, natives());
  EXPECT_TRUE(fs::is_directory(natives()));
  EXPECT_EQ(files_under(natives()), Files{});
  EXPECT_EQ(files_under(profile), (Files{"natives-file", "natives-link", "nativesX/y", "other/z"}));
  EXPECT_EQ(read_file(dir_ / "outside" / "keep.txt"), "keep");
  // Waits belong only to entries that refuse to be removed. Here everything goes at the first
  // attempt, so there is no sleep and nothing is logged.
  EXPECT_TRUE(clock.sleeps_ms().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(NativesTest, WhateverStandsInTheFolderPlaceIsReplacedByAFolder) {
  write_file(dir_ / "outside" / "keep.txt", "keep");
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"missing", [] {}},
      {"a link to a folder", [&] { fs::create_symlink(dir_ / "outside", natives()); }},
      {"a file", [&] { write_file(natives(), "file"); }},
  };
  for (const auto& [name, make] : cases) {
    // remove_all deletes a link itself and not what it points to, so the outside folder survives
    // the reset between rounds.
    fs::remove_all(natives());
    fs::create_directories(natives().parent_path());
    make();
    auto folder = extract("[]", "[]");
    ASSERT_TRUE(folder) << name << ": " << folder.error().full();
    EXPECT_EQ(*folder, natives()) << name;
    // symlink_status does not follow links, so a link to a folder left in place would fail here,
    // while a plain is_directory on the path would accept it.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(natives()))) << name;
    EXPECT_EQ(read_file(dir_ / "outside" / "keep.txt"), "keep") << name;
  }
}

// A fake clock that also runs `on_sleep` with the number of each sleep, from 1.
class HookedClock final : public dori::clock::Source {
 public:
  // Members are initialised in the order of their declaration, so install(this) runs last, when
  // fake_ and on_sleep_ already exist. Moving previous_ up would install a clock that is only half
  // built.
  explicit HookedClock(std::function<void(std::size_t)> on_sleep)
      : on_sleep_(std::move(on_sleep)), previous_(dori::clock::install(this)) {}
  ~HookedClock() override { close(previous_); }
  // The clock is installed by its address, so a copy would restore the previous clock a second
  // time.
  HookedClock(const HookedClock&) = delete;
  HookedClock& operator=(const HookedClock&) = delete;

  dori::clock::Duration sleep(dori::clock::Duration d) override {
    // The fake clock records the sleep first, so the count passed on includes the current one and
    // the first sleep reports 1. The hook therefore runs at the end of a wait, just before the
    // caller tries again.
    const dori::clock::Duration rest = fake_.sleep(d);
    on_sleep_(fake_.sleeps_ms().size());
    return rest;
  }
  dori::clock::SteadyTime steady_now() override { return fake_.steady_now(); }
  dori::clock::WallTime wall_now() override { return fake_.wall_now(); }
  FakeClock& fake() { return fake_; }

 private:
  FakeClock fake_;
  std::function<void(std::size_t)> on_sleep_;
  dori::clock::Source* previous_;
};

// A fixed start makes the fallback folder's name predictable, since that name contains the wall
// time.
constexpr std::int64_t kWallMillis = 1'700'000'000'000;
// Exit code of a child that could not change its user. It differs from 0 for success and 3 for an
// exception, and the tests turn it into a skip instead of a failure.
constexpr int kNoOtherUser = 2;

// The natives folder with entries that cannot be removed: folders of mode
// 0555 holding a file. Root may remove them anyway, so under root the
// scenario runs as "nobody" over a tree it owns.
class HeldNativesTest : public testing::Test {
 protected:
  struct Outcome {
    int exit_code = -1;
    std::string folder;  // or "error: ..."
    std::string sleeps;  // milliseconds, space-separated
  };

  // The file is written before the write permission is taken away, because afterwards nothing can
  // be created in or removed from the folder. held_ remembers the path for the child, which gets
  // its own copy of the set through fork.
  void hold(const std::string& name) {
    write_file(natives() / name / "lib.so", "in use");
    fs::permissions(natives() / name, fs::perms(0555));
    held_.insert(natives() / name);
  }

  // Runs extract_natives with no libraries in a child process; the held
  // folders become removable during sleep number `release_at` (0: never).
  Outcome run(std::size_t release_at) {
    // The child changes its user and group for good and redirects the log and the clock, none of
    // which may reach the other tests. Memory is not shared after the fork, so the result travels
    // through the file named report.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // child() catches everything and the process ends with _exit, so the child never returns
      // into the test runner and never destroys the parent's temporary folder.
      const int code = child(release_at);
      dori_core::flush_log();  // _exit runs no static destructor
      ::_exit(code);
    }
    int status = 0;
    // If the fork, the wait or the child's normal exit fails, the default outcome with exit code
    // -1 is returned, which no test accepts.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {};
    Outcome outcome{WEXITSTATUS(status), "", ""};
    if (outcome.exit_code == 0) {
      // The first line is the folder or the error, the second the list of sleeps, which may be
      // empty.
      const std::string report = read_file(dir_ / "report");
      const std::size_t newline = report.find('\n');
      outcome.folder = report.substr(0, newline);
      outcome.sleeps = report.substr(newline + 1);
    }
    return outcome;
  }

  // What the child wrote to the launcher log.
  std::string log_text() const { return fs::exists(dir_ / "launcher.log") ? read_file(dir_ / "launcher.log") : ""; }

  fs::path profile() const { return dir_ / "profile"; }
  fs::path natives() const { return profile() / "natives"; }

  TempDir dir_;

 private:
  int child(std::size_t release_at) noexcept {
    try {
      if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        // lchown changes a link itself and never its target. The tree has to change hands while
        // the process is still root; afterwards the new user can restore the permissions of the
        // held folders, because it owns them.
        if (::lchown(dir_.path().c_str(), kNobody, kNobody) != 0) return kNoOtherUser;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
          if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return kNoOtherUser;
        }
        // The group goes first: once the user is no longer root, the process may not change its
        // group any more.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return kNoOtherUser;
      }
      // With release_at 0 the condition never holds, since sleeps count from 1, and the folders
      // stay held to the end.
      HookedClock clock([&](std::size_t n) {
        if (n != release_at) return;
        for (const fs::path& folder : held_) fs::permissions(folder, fs::perms::owner_all);
      });
      clock.fake().set_wall(dori::clock::WallTime(std::chrono::milliseconds(kWallMillis)));
      dori_core::set_log_path(dir_ / "launcher.log");
      // With two empty arrays nothing is downloaded or unpacked, so only the emptying of the
      // folder is exercised and a default Env is enough.
      auto folder = launch::extract_natives(dori_core::Env{}, natives(), Json::array(), Json::array());
      std::string report = folder ? folder->string() : "error: " + folder.error().full();
      report += '\n';
      const auto sleeps = clock.fake().sleeps_ms();
      for (std::size_t i = 0; i < sleeps.size(); ++i) report += (i == 0 ? "" : " ") + std::to_string(sleeps[i]);
      write_file(dir_ / "report", report);
      return 0;
    } catch (...) {
      return 3;
    }
  }

  std::set<fs::path> held_;
};

// One entry that cannot be removed does not stop the cleaning: the loose file and the folder d are
// gone, and only the held folders remain. With the fallback in use, the older natives-123 is left
// alone as well.
TEST_F(HeldNativesTest, AFileStillInUseGivesAFreshSiblingAndLeavesTheRest) {
  hold("a-held");
  write_file(natives() / "b.so", "b");
  hold("c-held");
  write_file(natives() / "d" / "e.so", "e");
  write_file(profile() / "natives-123" / "old.so", "old");

  const Outcome outcome = run(0);
  if (outcome.exit_code == kNoOtherUser) GTEST_SKIP() << "cannot run as another user to hold a file";
  ASSERT_EQ(outcome.exit_code, 0);

  // Each held entry had its own five waits, which also moved the clock on.
  EXPECT_EQ(outcome.sleeps, "100 200 400 800 1600 100 200 400 800 1600");
  // One round of waits is 100 + 200 + 400 + 800 + 1600 = 3100 ms, and two held folders make 6200.
  // The name is taken after the waits, so it ends in 1700000006200.
  const fs::path alternative = profile() / ("natives-" + std::to_string(kWallMillis + 2 * 3100));
  EXPECT_EQ(outcome.folder, alternative.string());
  EXPECT_TRUE(fs::is_directory(alternative));
  EXPECT_EQ(log_text(),
            "[INFO] A file in " + natives().string() + " is still in use - using " + alternative.string() + "\n");
  EXPECT_EQ(files_under(natives()), (Files{"a-held/lib.so", "c-held/lib.so"}));
  // The cleaning does not force its way in by changing the permissions of a held folder.
  EXPECT_EQ(fs::status(natives() / "a-held").permissions(), fs::perms(0555));
  EXPECT_EQ(read_file(profile() / "natives-123" / "old.so"), "old");
}

// The removal is tried again after each wait, the last one included: a release during sleep 1 ends
// the waiting after 100 ms, and one during sleep 5 still counts. Then the usual folder is
// returned, the old sibling is cleaned up and nothing is logged.
TEST_F(HeldNativesTest, AFileReleasedDuringTheWaitsIsRemoved) {
  struct Case {
    std::size_t release_at;
    const char* sleeps;
  } cases[] = {
      {1, "100"},
      {5, "100 200 400 800 1600"},
  };
  for (const auto& c : cases) {
    // Each round starts from a fresh profile. The folder held before has been removed by the child
    // by then, so this call meets no read-only folder.
    fs::remove_all(profile());
    hold("held");
    write_file(profile() / "natives-123" / "old.so", "old");

    const Outcome outcome = run(c.release_at);
    if (outcome.exit_code == kNoOtherUser) GTEST_SKIP() << "cannot run as another user to hold a file";
    ASSERT_EQ(outcome.exit_code, 0) << c.release_at;
    EXPECT_EQ(outcome.sleeps, c.sleeps) << c.release_at;
    EXPECT_EQ(outcome.folder, natives().string()) << c.release_at;
    EXPECT_EQ(files_under(natives()), Files{}) << c.release_at;
    EXPECT_FALSE(fs::exists(profile() / "natives-123")) << c.release_at;
    EXPECT_EQ(log_text(), "") << c.release_at;
  }
}

}  // namespace
