// The crash texts of a run against a real temporary profile folder: which
// crash report counts (by time, with distinct times set by utimensat),
// the JVM fatal error file, the log tail, the handled marker and the
// profile fingerprint; links, FIFOs and devices a hostile game plants there.

#include "dori/launcher/screens/crash/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "dori/core/folder_io.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;

constexpr std::int64_t kStart = 1'700'000'000'000;  // ms

void set_time(const fs::path& path, std::int64_t ms) {
  const timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
  const timespec times[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

struct Profile {
  dori::testsupport::TempDir root;
  dori_core::instance::Instance profile;
  Profile() { profile.id = "survival"; }
  fs::path dir() const { return root.path() / "instances" / "survival"; }
  fs::path file(const std::string& name, const std::string& text, std::int64_t ms) const {
    const fs::path p = dir() / name;
    write_file(p, text);
    set_time(p, ms);
    return p;
  }
  std::optional<fs::path> newest() const { return newest_crash_report(root.path(), profile, kStart); }
};

std::string lines(int from, int to, const char* end = "\n") {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + end;
  return out;
}

TEST(CrashFiles, TheNewestReportWithinTwoSecondsBeforeTheStartCounts) {
  Profile p;
  p.file("crash-reports/early.txt", "x", kStart - 2500);
  EXPECT_FALSE(p.newest()) << "2.5 s before the start is an older crash";
  const fs::path slack = p.file("crash-reports/slack.txt", "x", kStart - 1500);
  EXPECT_EQ(p.newest(), slack) << "1.5 s before the start counts";
  p.file("crash-reports/crash.TXT", "x", kStart + 9000);
  p.file("crash-reports/notes.log", "x", kStart + 9000);
  EXPECT_EQ(p.newest(), slack) << "only names ending in .txt";
  const fs::path later = p.file("crash-reports/later.txt", "x", kStart + 4000);
  p.file("crash-reports/sooner.txt", "x", kStart + 3000);
  EXPECT_EQ(p.newest(), later);
  Profile none;
  EXPECT_FALSE(none.newest()) << "no crash-reports folder";
}

TEST(CrashFiles, TextsComeFromTheReportElseAFatalErrorFileAndTheFreshestLog) {
  Profile p;
  const fs::path console = p.file("logs/console.log", lines(1, 3), kStart + 100);
  p.file("logs/latest.log", "old latest", kStart - 1);
  p.file("hs_err_pid1234.log", std::string(250'000, 'h'), kStart + 10);
  CrashTexts texts = gather_crash_texts(p.root.path(), p.profile, kStart, console);
  ASSERT_TRUE(texts.crash_text);
  EXPECT_EQ(texts.crash_text->size(), kFatalErrorChars) << "a fatal error file's first 200,000 characters";
  EXPECT_EQ(texts.log_tail, "line 1\nline 2\nline 3") << "latest.log is older than the start";

  p.file("logs/latest.log", "fresh latest\n", kStart);
  p.file("crash-reports/crash-1.txt", "---- Minecraft Crash Report ----\n", kStart + 5);
  texts = gather_crash_texts(p.root.path(), p.profile, kStart, console);
  EXPECT_EQ(texts.crash_text, "---- Minecraft Crash Report ----\n");
  EXPECT_EQ(texts.log_tail, "fresh latest") << "latest.log written since the start wins";

  Profile empty;
  texts = gather_crash_texts(empty.root.path(), empty.profile, kStart, empty.dir() / "logs/missing.log");
  EXPECT_FALSE(texts.crash_text);
  EXPECT_FALSE(texts.log_tail);
}

// A temporary folder, opened as the crash files' readers take it.
struct Opened {
  dori::testsupport::TempDir dir;
  dori::UniqueFd fd = dori_core::folder_io::open(dir.path()).value();
};

TEST(CrashFiles, TheLogTailKeepsTheLast3000Lines) {
  Opened o;
  const int dir = o.fd.get();
  write_file(o.dir / "big.log", lines(1, 5000));
  const auto tail = tail_lines(dir, "big.log");
  ASSERT_TRUE(tail);
  EXPECT_EQ(*tail, lines(2001, 4999) + "line 5000");
  write_file(o.dir / "crlf.log", lines(1, 2, "\r\n") + "last without end");
  EXPECT_EQ(tail_lines(dir, "crlf.log"), "line 1\nline 2\nlast without end");
  write_file(o.dir / "empty.log", "");
  EXPECT_EQ(tail_lines(dir, "empty.log"), "");
  write_file(o.dir / "blank-lines.log", "\n\n");
  EXPECT_EQ(tail_lines(dir, "blank-lines.log"), "\n") << "two empty lines";
  EXPECT_FALSE(tail_lines(dir, "none.log"));
  // Only the last 4 MiB count: the line cut there is left out.
  write_file(o.dir / "long-first.log", std::string(5 << 20, 'x') + "\nlast\n");
  EXPECT_EQ(tail_lines(dir, "long-first.log"), "last");
}

// The bytes this thread has taken in through reads so far (its own
// count, whatever the machine's load).
std::uint64_t bytes_read_here() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

TEST(CrashFiles, AHugeSparseLogWithoutLineFeedsIsReadFromItsEndAtOnce) {
  Opened o;
  write_file(o.dir / "latest.log", "");
  std::filesystem::resize_file(o.dir / "latest.log", 64ull << 20);
  const std::uint64_t before = bytes_read_here();
  const auto tail = tail_lines(o.fd.get(), "latest.log");
  EXPECT_LT(bytes_read_here() - before, 2 * kMostTailBytes) << "only its end is read, not its 64 MiB";
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->size(), kMostTailBytes) << "its last 4 MiB";
}

TEST(CrashFiles, TheHeadCountsCharactersNotBytes) {
  Opened o;
  const int dir = o.fd.get();
  write_file(o.dir / "report.txt", "\xc3\xa9\xc3\xa9\xc3\xa9" "abc");  // three e-acute and "abc"
  EXPECT_EQ(read_head(dir, "report.txt", 4), "\xc3\xa9\xc3\xa9\xc3\xa9" "a");
  write_file(o.dir / "broken.txt", "a\xff" "b");
  EXPECT_EQ(read_head(dir, "broken.txt", 10), "a\xef\xbf\xbd" "b") << "invalid bytes replaced";
  EXPECT_FALSE(read_head(dir, "gone.txt", 10));
}

// A hostile game leaves links, FIFOs and devices where its crash files
// belong: nothing outside its folder is read, nothing is waited for.
TEST(CrashFiles, NoTextComesFromOutsideTheProfile) {
  dori::testsupport::TempDir outside;
  const std::string secret = "-----BEGIN OPENSSH PRIVATE KEY-----";
  write_file(outside / "secret", secret + "\n");
  for (const char* name : {"reports/crash-9.txt", "logs/latest.log", "logs/console.log"}) {
    write_file(outside / name, secret + "\n");
  }
  const fs::path secret_file = outside / "secret";
  const struct {
    const char* name;
    const char* link;  // below the profile
    fs::path target;
  } cases[] = {
      {"a crash report", "crash-reports/crash-1.txt", secret_file},
      {"the crash reports folder", "crash-reports", outside / "reports"},
      {"latest.log", "logs/latest.log", secret_file},
      {"the output log", "logs/console.log", secret_file},
      {"the logs folder", "logs", outside / "logs"},
      {"a fatal error file", "hs_err_pid77.log", secret_file},
      {"a FIFO as the output log", "logs/console.log", ""},
      {"a device as latest.log", "logs/latest.log", "/dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Profile p;
    const fs::path link = p.dir() / c.link;
    fs::create_directories(link.parent_path());
    if (c.target.empty()) {
      ASSERT_EQ(::mkfifo(link.c_str(), 0600), 0);
    } else {
      fs::create_symlink(c.target, link);
    }
    const auto started = std::chrono::steady_clock::now();
    const CrashTexts texts = gather_crash_texts(p.root.path(), p.profile, kStart, p.dir() / "logs/console.log");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_FALSE(texts.crash_text);
    EXPECT_FALSE(texts.log_tail);
    EXPECT_FALSE(p.newest());
  }
}

TEST(CrashFiles, AReportIsMarkedHandledOnce) {
  dori::testsupport::TempDir dir;
  const fs::path report = dir / "crash-reports" / "crash-2026.txt";
  write_file(report, "x");
  write_file(dir / "crash-reports" / ".dori-handled", "older.txt\n");
  mark_handled(report);
  mark_handled(report);
  mark_handled(std::nullopt);
  EXPECT_EQ(read_file(dir / "crash-reports" / ".dori-handled"), "older.txt\ncrash-2026.txt\n");
}

// Closing the dialog marks the report: a FIFO or device as the marker is
// replaced without being read, a linked folder gets nothing.
TEST(CrashFiles, TheMarkerIsNeverWaitedForNorWrittenThroughALink) {
  dori::testsupport::TempDir outside;
  write_file(outside / "kept", "kept\n");
  fs::create_directories(outside / "reports");
  const struct {
    const char* name;
    std::function<void(const fs::path& folder)> plant;
  } cases[] = {
      {"a FIFO", [](const fs::path& folder) { ASSERT_EQ(::mkfifo((folder / ".dori-handled").c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& folder) { fs::create_symlink("/dev/zero", folder / ".dori-handled"); }},
      {"a link to a file outside", [&](const fs::path& folder) { fs::create_symlink(outside / "kept", folder / ".dori-handled"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dori::testsupport::TempDir dir;
    const fs::path report = dir / "crash-reports" / "crash-1.txt";
    write_file(report, "x");
    c.plant(report.parent_path());
    const auto started = std::chrono::steady_clock::now();
    mark_handled(report);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "crash-reports" / ".dori-handled")));
    EXPECT_EQ(read_file(dir / "crash-reports" / ".dori-handled"), "crash-1.txt\n");
    EXPECT_EQ(read_file(outside / "kept"), "kept\n");
  }
  dori::testsupport::TempDir dir;
  fs::create_directory_symlink(outside / "reports", dir / "crash-reports");
  write_file(outside / "reports" / "crash-1.txt", "x");
  mark_handled(dir / "crash-reports" / "crash-1.txt");
  EXPECT_FALSE(fs::exists(outside / "reports" / ".dori-handled")) << "a linked folder gets no marker";
}

TEST(CrashFiles, JarNamesAreTheSortedJarsOfTheFolder) {
  dori::testsupport::TempDir dir;
  for (const char* name : {"zeta.jar", "dado-divovu-1.21.4-2.3.jar", "x.jar.disabled", "notes.txt", "alpha.jar"}) {
    write_file(dir / "mods" / name, "x");
  }
  EXPECT_EQ(jar_names(dir / "mods"), (std::vector<std::string>{"alpha.jar", "dado-divovu-1.21.4-2.3.jar", "zeta.jar"}));
  EXPECT_TRUE(jar_names(dir / "missing").empty());
}

// The game's folders are the game's: a link among them is never followed.
TEST(CrashFiles, NamesAndFingerprintNeverFollowALink) {
  Profile p;
  p.file("mods/a.jar", "x", kStart);
  write_file(p.root / "elsewhere" / "stolen.jar", "x");
  set_time(p.root / "elsewhere" / "stolen.jar", kStart);
  fs::create_directory_symlink(p.root / "elsewhere", p.dir() / "resourcepacks");
  fs::create_symlink(p.root / "elsewhere" / "stolen.jar", p.dir() / "mods" / "link.jar");
  fs::create_symlink(p.root / "elsewhere" / "stolen.jar", p.dir() / "options.txt");
  EXPECT_TRUE(jar_names(p.dir() / "resourcepacks").empty());
  EXPECT_EQ(jar_names(p.dir() / "mods"), (std::vector<std::string>{"a.jar", "link.jar"}));
  const std::uint64_t first = profile_fingerprint(p.root.path(), p.profile);
  write_file(p.root / "elsewhere" / "more.zip", "x");
  set_time(p.root / "elsewhere" / "stolen.jar", kStart + 5000);
  EXPECT_EQ(profile_fingerprint(p.root.path(), p.profile), first) << "what the links name is no part of it";
}

TEST(CrashFiles, TheFingerprintChangesWithPacksAndOptionsOnly) {
  Profile p;
  p.file("mods/a.jar", "x", kStart);
  p.file("options.txt", "renderDistance:12\n", kStart);
  const std::uint64_t first = profile_fingerprint(p.root.path(), p.profile);
  EXPECT_EQ(profile_fingerprint(p.root.path(), p.profile), first);
  p.file("saves/world/level.dat", "x", kStart + 1);
  EXPECT_EQ(profile_fingerprint(p.root.path(), p.profile), first) << "worlds are not part of it";
  p.file("resourcepacks/pack.zip", "x", kStart + 1);
  const std::uint64_t with_pack = profile_fingerprint(p.root.path(), p.profile);
  EXPECT_NE(with_pack, first);
  set_time(p.dir() / "options.txt", kStart + 2000);
  EXPECT_NE(profile_fingerprint(p.root.path(), p.profile), with_pack) << "options.txt saved again";
}

}  // namespace
}  // namespace dori_launcher::screens::crash_report
