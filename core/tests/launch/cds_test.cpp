/*
 * Checks how a launch chooses its Java class-sharing flags and when it starts a background dump of
 * a missing base archive. Most tests build a runtime whose java is a shell script that records its
 * arguments, so the dumps can be counted without a JVM. A call to cds_flags returns at once, and
 * wait_for_dumps() then polls until no dump is in progress, which has to come before reading the
 * record, the archive or the log. The last test decides in a forked child, so that it can run as
 * another user.
 */
#include "dori/core/launch/cds.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_core::launch;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_script;

constexpr const char* kCreated =
    "[INFO] Created the Java class-sharing archive (faster game starts from the next launch)";
constexpr const char* kNotCreated = "[INFO] Couldn't create the Java class-sharing archive - starting without it";

// A runtime at {dir}/rt whose java records each dump's arguments in
// {dir}/dumps.txt (one line per run), takes `seconds` and, when `create`,
// writes the archive the arguments ask for.
fs::path fake_runtime(const TempDir& dir, bool create, const char* seconds = "0.3") {
  fs::create_directories(dir / "rt" / "lib" / "server");
  // The arguments are recorded before the sleep, so a run counts even if it fails later. The
  // default of 0.3 seconds keeps the dump going while a test makes further calls.
  std::string body =
      "echo \"$*\" >> '" + (dir / "dumps.txt").string() + "'\n"
      "sleep " + seconds + "\n";
  if (create) {
    // The archive is an empty file placed relative to the script itself, from bin to lib/server.
    // Its name follows the compact headers flag, so wrong arguments lead to the wrong file.
    body +=
        "name=classes.jsa\n"
        "for a in \"$@\"; do [ \"$a\" = -XX:+UseCompactObjectHeaders ] && name=classes_coh.jsa; done\n"
        ": > \"$(dirname \"$0\")/../lib/server/$name\"\n";
  }
  return write_script(dir / "rt" / "bin", "java", body);
}

// Polls every 10 ms for up to 1000 rounds, about ten seconds, and returns false if a dump is still
// running then.
bool wait_for_dumps() {
  for (int i = 0; i < 1000; ++i) {
    if (cds_dumps_in_progress().empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<std::string> dump_runs(const TempDir& dir) {
  // The script creates the file on its first run, so a missing file means that no dump was
  // started.
  if (!fs::exists(dir / "dumps.txt")) return {};
  std::vector<std::string> out;
  std::string text = read_file(dir / "dumps.txt");
  // Only lines closed by a newline count, so an unfinished last line is left out.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

TEST(Cds, ArchivePaths) {
  struct Case {
    std::uint32_t major;
    const char* base;
    const char* dynamic;
  };
  const std::vector<Case> cases = {
      {19, "/rt/lib/server/classes.jsa", "/p/dori-cds-19.jsa"},
      {21, "/rt/lib/server/classes.jsa", "/p/dori-cds-21.jsa"},
      {25, "/rt/lib/server/classes_coh.jsa", "/p/dori-cds-25-coh.jsa"},
      {26, "/rt/lib/server/classes_coh.jsa", "/p/dori-cds-26-coh.jsa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base_archive_path("/rt/bin/java", c.major), fs::path(c.base));
    EXPECT_EQ(dynamic_archive_path("/p", c.major), fs::path(c.dynamic));
  }
  // The runtime folder lies two levels above java, so a relative path or one with too few levels
  // gives no archive path. /bin/java is the shortest that works, with the root as its runtime.
  EXPECT_EQ(base_archive_path("/java", 21), std::nullopt);
  EXPECT_EQ(base_archive_path("bin/java", 21), std::nullopt);
  EXPECT_EQ(base_archive_path("java", 21), std::nullopt);
  EXPECT_EQ(base_archive_path("/bin/java", 21), fs::path("/lib/server/classes.jsa"));
}

// Versions 17 and 18 get no flags although their archive is there. The dynamic archive goes into
// the profile folder, which is not created here, so the flags cannot depend on its existence.
TEST(Cds, PresentBaseArchiveGivesTheFourFlags) {
  struct Case {
    std::uint32_t major;
    const char* archive;
    std::vector<std::string> flags;  // with {p} for the profile folder
  };
  const std::vector<Case> cases = {
      {17, "classes.jsa", {}},
      {18, "classes.jsa", {}},
      {21, "classes.jsa",
       {"-XX:SharedArchiveFile={p}/dori-cds-21.jsa", "-XX:+AutoCreateSharedArchive", "-Xlog:cds=off",
        "-Xlog:cds+dynamic=off"}},
      {25, "classes_coh.jsa",
       {"-XX:SharedArchiveFile={p}/dori-cds-25-coh.jsa", "-XX:+AutoCreateSharedArchive", "-Xlog:cds=off",
        "-Xlog:cds+dynamic=off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    TempDir dir;
    fs::path java = fake_runtime(dir, true);
    // An empty file is enough, since the flags depend on the archive being present and not on its
    // content.
    write_file(dir / "rt" / "lib" / "server" / c.archive, "");
    const fs::path profile = dir / "instances" / "p1";
    std::vector<std::string> expected = c.flags;
    // Puts the real profile path in place of the three characters of {p}; flags without it stay as
    // they are.
    for (auto& f : expected)
      if (auto at = f.find("{p}"); at != std::string::npos) f.replace(at, 3, profile.string());
    EXPECT_EQ(cds_flags(java, c.major, profile), expected);
    EXPECT_TRUE(cds_dumps_in_progress().empty());
    EXPECT_TRUE(dump_runs(dir).empty());
  }
}

TEST(Cds, MissingBaseArchiveIsDumpedOnceInTheBackground) {
  struct Case {
    std::uint32_t major;
    const char* archive;
    const char* args;
  };
  const std::vector<Case> cases = {
      {21, "classes.jsa", "--enable-native-access=ALL-UNNAMED -Xshare:dump"},
      // Java 25 dumps with compact headers even when the plain archive exists.
      {25, "classes_coh.jsa", "-XX:+UseCompactObjectHeaders --enable-native-access=ALL-UNNAMED -Xshare:dump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    TempDir dir;
    LogCapture log;
    fs::path java = fake_runtime(dir, true);
    // With Java 25 the plain archive must not count as the base archive, or no dump would start.
    if (c.major >= 25) write_file(dir / "rt" / "lib" / "server" / "classes.jsa", "");

    // Three launches ask while the first dump is still sleeping. Each gets no flags, as the
    // archive is not there yet, and the later two must join the running dump even though their
    // profiles differ.
    EXPECT_TRUE(cds_flags(java, c.major, dir / "p1").empty());
    EXPECT_TRUE(cds_flags(java, c.major, dir / "p2").empty());
    // The same folder spelt with a doubled separator is the same archive.
    EXPECT_TRUE(cds_flags(dir.path().string() + "/rt//bin/java", c.major, dir / "p3").empty());
    ASSERT_TRUE(wait_for_dumps());

    EXPECT_EQ(dump_runs(dir), std::vector<std::string>{c.args});
    EXPECT_TRUE(fs::exists(dir / "rt" / "lib" / "server" / c.archive));
    EXPECT_TRUE(log.has(kCreated));
    // Once the archive exists, the same call gives the four flags instead of starting another
    // dump.
    EXPECT_EQ(cds_flags(java, c.major, dir / "p1").size(), 4u);
  }
}

TEST(Cds, FailedDumpIsRetriedByTheNextLaunch) {
  TempDir dir;
  LogCapture log;
  // The script ends normally but writes no archive, so success has to be judged by the file and
  // not by the exit status.
  fs::path java = fake_runtime(dir, false, "0");
  EXPECT_TRUE(cds_flags(java, 21, dir / "p1").empty());
  ASSERT_TRUE(wait_for_dumps());
  EXPECT_TRUE(log.has(kNotCreated));
  EXPECT_FALSE(log.has(kCreated));

  // A failure is not remembered: the second call starts a new dump, which makes two recorded runs.
  EXPECT_TRUE(cds_flags(java, 21, dir / "p1").empty());
  ASSERT_TRUE(wait_for_dumps());
  EXPECT_EQ(dump_runs(dir).size(), 2u);
}

// The server folder can be written, so a dump is attempted, but bin holds no java to run. The
// attempt must still leave the list of running dumps, or the wait would time out.
TEST(Cds, JavaThatCannotStartIsLogged) {
  TempDir dir;
  LogCapture log;
  fs::create_directories(dir / "rt" / "lib" / "server");
  fs::create_directories(dir / "rt" / "bin");
  EXPECT_TRUE(cds_flags(dir / "rt" / "bin" / "java", 21, dir / "p1").empty());
  ASSERT_TRUE(wait_for_dumps());
  EXPECT_TRUE(log.has(kNotCreated));
}

TEST(Cds, NoDumpWithoutAWritableServerFolder) {
  struct Case {
    const char* name;
    bool make_folder;
    fs::perms perms;
  };
  const std::vector<Case> cases = {
      {"no lib/server", false, fs::perms::none},
      {"no write bit at all", true, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LogCapture log;
    fs::path java = fake_runtime(dir, true);
    if (!c.make_folder) fs::remove_all(dir / "rt" / "lib");
    else fs::permissions(dir / "rt" / "lib" / "server", c.perms);
    // Asks twice to show that a refusal stays silent on repeated launches and leaves nothing in
    // progress.
    for (int launch = 0; launch < 2; ++launch) {
      EXPECT_TRUE(cds_flags(java, 21, dir / "p1").empty());
      EXPECT_TRUE(cds_dumps_in_progress().empty());
    }
    EXPECT_TRUE(dump_runs(dir).empty());
    EXPECT_TRUE(log.lines().empty());
    if (c.make_folder) fs::permissions(dir / "rt" / "lib" / "server", fs::perms::owner_all);
  }
}

// A system runtime that another user owns (write bits set, but not for us)
// is left alone. Runs the decision as an unprivileged user in a child.
TEST(Cds, NoDumpIntoAFolderThisUserCannotWrite) {
  TempDir dir;
  const fs::path server = dir / "rt" / "lib" / "server";
  // The dump says it ran, and with what, in a folder any user may write:
  // the child waits for its end, so a quick dump is seen as surely as a
  // slow one.
  const fs::path ran = dir / "marks" / "ran";
  fs::path java = write_script(dir / "rt" / "bin", "java", "echo \"$*\" > '" + ran.string() + "'");
  fs::create_directories(server);
  fs::create_directories(ran.parent_path());
  fs::permissions(ran.parent_path(), fs::perms::all);
  // Another user must be able to pass through each folder from the temporary one down to server,
  // or java could not be reached and the absence of a dump would prove nothing.
  for (fs::path p = server; p != dir.path().parent_path(); p = p.parent_path())
    fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);

  // The arguments of the dump the decision took on ("" for none), or
  // "no other user" when the child could not become that user.
  auto decide_as = [&](uid_t uid) -> std::string {
    // Clears the mark of an earlier decision, which would otherwise be read as this one's.
    fs::remove(ran);
    // Giving up root cannot be undone within a process, so it happens in a child and the test
    // itself keeps its rights.
    pid_t pid = ::fork();
    if (pid == 0) {
      // The group has to change first, because after setuid the process may no longer change it.
      // The child leaves through _exit, so it does not run the destructors and test cleanup that
      // belong to the parent.
      if (uid != ::geteuid() && (::setgid(65534) != 0 || ::setuid(uid) != 0)) ::_exit(2);
      cds_flags(java, 21, dir / "p1");
      ::_exit(wait_for_dumps() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child's exit status tells the outcomes apart: 0 for finished, 1 for a dump that
    // outlasted the wait, 2 for a failed change of user.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 1) return "the dump never ended";
    if (WEXITSTATUS(status) == 2) return "no other user";
    return fs::exists(ran) ? read_file(ran) : "";
  };
  const std::string dumped = "--enable-native-access=ALL-UNNAMED -Xshare:dump\n";

  if (::geteuid() == 0) {
    // Mode 775 does have write bits, so looking for just any write bit would wrongly allow the
    // dump; the answer has to be for the calling user.
    fs::permissions(server, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                fs::perms::others_exec);
    EXPECT_EQ(decide_as(65534), "") << "owner-writable folder of another user";
    // The counterpart with the same user: a dump here shows that the empty result above came from
    // the folder's permissions and not from a java that could not run.
    fs::permissions(server, fs::perms::all);
    EXPECT_EQ(decide_as(65534), dumped) << "a folder everyone may write";
  } else {
    // Without root the test still checks that the user's own folder is dumped into, and then
    // reports the rest as skipped.
    fs::permissions(server, fs::perms::owner_all);
    EXPECT_EQ(decide_as(::geteuid()), dumped);
    GTEST_SKIP() << "another user's folder needs root to set up";
  }
}

}  // namespace
