/*
 * Runs real shell scripts from a temporary folder through SystemRunner and process::open, and
 * checks exit codes, captured output, standard streams and reaping. The scripts report back
 * through files such as a pid or an argument list, and many wait for a file named "release", so a
 * test can look at a process while it is certainly still running. Whatever happens in another
 * process is awaited by polling with wait_until. A process counts as reaped once its /proc entry
 * is gone, since a zombie keeps its entry.
 */
#include "dori/system/process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "process_probe.hpp"
#include "scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_script;
using dori_system::process::ChildProcess;
using dori_system::process::SystemRunner;
using dori_system::testing::ScopedEnv;
using dori_system::testing::slurp;
using dori_system::testing::wait_until;

// A reaped process is gone from /proc; a zombie nobody waited for stays there.
bool reaped(pid_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

// Scripts, pid files and the release file share dir_, so two held scripts in one test need
// different names.
class ProcessTest : public ::testing::Test {
 protected:
  fs::path script(const std::string& name, const std::string& body) { return write_script(dir_.path(), name, body); }
  // A script that records its pid, then waits until the test releases it.
  fs::path held(const std::string& name, const std::string& before_wait, int exit_code) {
    // The pid is written after `before_wait` has run, so a test that has read the pid may also
    // read whatever that part wrote.
    return script(name, before_wait + "\necho $$ > '" + (dir_ / (name + ".pid")).string() +
                            "'\nwhile [ ! -e '" + (dir_ / "release").string() +
                            "' ]; do sleep 0.02; done\nexit " + std::to_string(exit_code));
  }
  pid_t recorded_pid(const std::string& name) {
    const fs::path p = dir_ / (name + ".pid");
    // The shell creates the file before echo fills it. Waiting for the newline makes sure the
    // whole number is there, not an empty file.
    EXPECT_TRUE(wait_until([&] { return slurp(p).find('\n') != std::string::npos; }));
    return static_cast<pid_t>(std::stol(slurp(p)));
  }
  // Only the existence of the file counts, and it frees every held script of the test at once.
  void release() { dori::testsupport::write_file(dir_ / "release", ""); }

  TempDir dir_;
  SystemRunner runner_;
};

TEST_F(ProcessTest, OnPathNeedsAnExecutableFileInAPathFolder) {
  script("tool", "exit 0");
  dori::testsupport::write_file(dir_ / "plain", "data");
  // Without an execute bit "plain" must not be found; "folder" normally has such bits but is no
  // regular file.
  fs::permissions(dir_ / "plain", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(dir_ / "folder");
  {
    // The first folder does not exist, so the search has to go on to the next one.
    ScopedEnv path("PATH", "/nonexistent-dori:" + dir_.path().string());
    const std::pair<const char*, bool> cases[] = {{"tool", true}, {"plain", false}, {"folder", false}, {"absent", false}};
    for (const auto& [name, found] : cases) EXPECT_EQ(runner_.on_path(name), found) << name;
  }
  ScopedEnv unset("PATH", std::nullopt);
  EXPECT_FALSE(runner_.on_path("tool"));
  // Even "sh" is not found: without PATH there is no fallback to a default list of folders.
  EXPECT_FALSE(runner_.on_path("sh"));
}

TEST_F(ProcessTest, RunInterleavesBothStreamsInWriteOrder) {
  // Writes alternate between the two streams, so the order survives only if both end up in the
  // same pipe.
  const auto prog = script("both", "echo one\necho two >&2\necho three\necho four >&2\nexit 3");
  auto r = runner_.run({prog.string()});
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(r->code, 3);
  EXPECT_EQ(r->output, "one\ntwo\nthree\nfour\n");
}

TEST_F(ProcessTest, RunPassesArgumentsWithoutAShellAndReadsStdinFromNullDevice) {
  // Brackets show where each argument begins and ends, even the empty one. The final cat reads
  // standard input: at the null device it ends at once and adds nothing.
  const auto prog = script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\ncat");
  auto r = runner_.run({prog.string(), "a b", "$HOME", "; echo x", ""});
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(r->output, "[a b][$HOME][; echo x][]");
}

TEST_F(ProcessTest, RunExitCodes) {
  // Death by signal is reported as 128 plus the number: 128 + 9 = 137 and 128 + 15 = 143.
  const std::pair<const char*, int> cases[] = {
      {"exit 0", 0}, {"exit 42", 42}, {"kill -9 $$", 137}, {"kill -TERM $$", 143}};
  for (const auto& [body, code] : cases) {
    auto r = runner_.run({script("code", body).string()});
    ASSERT_TRUE(r.ok()) << body;
    EXPECT_EQ(r->code, code) << body;
  }
}

TEST_F(ProcessTest, RunDecodesInvalidUtf8Lossily) {
  auto r = runner_.run({script("bytes", "printf 'a\\377b'").string()});
  ASSERT_TRUE(r.ok());
  // Octal 377 is the byte 0xFF, which never occurs in UTF-8, so U+FFFD replaces it. The literal is
  // split because "b" would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(r->output, "a\xEF\xBF\xBD" "b");
}

// This process's descriptors open for reading on the pipe behind `pid`'s
// standard output, once the process holds the only writing end.
std::vector<int> pipe_readers_of(pid_t pid) {
  auto ends = dori_system::testing::own_ends_of_pipe(pid, 1);
  // While this process still holds a writing end the runner is not done starting the program, so
  // no reader is reported yet and the caller polls again.
  return ends.writers.empty() ? ends.readers : std::vector<int>{};
}

TEST_F(ProcessTest, RunReapsTheProgramWhenReadingItsOutputFails) {
  const auto pid_file = dir_ / "unreadable.pid";
  // The pid goes to a temporary name and is then renamed, so once the file exists it is complete.
  // After the release the program prints a line and lives a little longer, so it is still running
  // when the read fails.
  const auto prog = script("unreadable", "echo $$ > '" + pid_file.string() + ".tmp'; mv '" + pid_file.string() +
                                             ".tmp' '" + pid_file.string() + "'\nwhile [ ! -e '" +
                                             (dir_ / "release").string() +
                                             "' ]; do sleep 0.02; done\necho more\nsleep 0.3\nexit 5");
  // Once the program runs, a folder takes the place of the pipe's reading
  // end: the runner's next read fails with "is a directory".
  std::jthread breaker([&] {
    if (!wait_until([&] { return fs::exists(pid_file); })) return;
    const pid_t pid = static_cast<pid_t>(std::stol(slurp(pid_file)));
    std::vector<int> readers;
    // Exactly one reader is required; with several it would be unclear which one belongs to the
    // runner.
    wait_until([&] { return (readers = pipe_readers_of(pid)).size() == 1; });
    const int folder = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // dup3 swaps what the number refers to in one step, so the runner keeps using the same
    // descriptor and now meets the folder.
    if (readers.size() == 1 && folder >= 0) ::dup3(folder, readers.front(), O_CLOEXEC);
    if (folder >= 0) ::close(folder);
    // Comes after the swap: the program's next output ends a read already waiting on the pipe, and
    // the read after that hits the folder. It also runs when the swap failed, so that run can
    // return.
    release();
  });
  auto r = runner_.run({prog.string()});
  breaker.join();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, std::errc::is_a_directory);
  const pid_t pid = static_cast<pid_t>(std::stol(slurp(pid_file)));
  // The limit leaves room for the 0.3 seconds the program sleeps before it exits.
  EXPECT_TRUE(wait_until([&] { return reaped(pid); }, std::chrono::milliseconds(2000)))
      << "the program was left as a zombie";
}

TEST_F(ProcessTest, RunLooksProgramsUpOnPath) {
  script("found-on-path", "echo via path");
  ScopedEnv path("PATH", dir_.path().string() + ":/usr/bin:/bin");
  auto r = runner_.run({"found-on-path"});
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(r->output, "via path\n");
}

TEST_F(ProcessTest, FailuresToStart) {
  // With no program name there is nothing to hand to the system, so the error carries a message of
  // its own; spawn and run must agree on it.
  auto empty_spawn = runner_.spawn({});
  ASSERT_FALSE(empty_spawn.ok());
  EXPECT_EQ(empty_spawn.error().full(), "empty command");
  EXPECT_EQ(empty_spawn.error().kind, dori::ErrorKind::Io);
  auto empty_run = runner_.run({});
  ASSERT_FALSE(empty_run.ok());
  EXPECT_EQ(empty_run.error().full(), "empty command");
  EXPECT_EQ(empty_run.error().kind, dori::ErrorKind::Io);

  // A program that cannot be found fails at start, not with an exit code.
  const std::string missing = (dir_ / "no-such-program").string();
  auto s = runner_.spawn({missing});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().code, std::errc::no_such_file_or_directory);
  auto r = runner_.run({missing});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, std::errc::no_such_file_or_directory);
}

TEST_F(ProcessTest, SpawnConnectsEveryStreamToTheNullDevice) {
  const auto out = dir_ / "fds";
  // $$ stays the pid of the script's shell inside $(...), so readlink looks at the shell's streams
  // and not at its own, whose output is the substitution's pipe.
  auto child = runner_.spawn({script("fds", "r=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\nprintf '%s\\n' \"$r\" > '" +
                                                out.string() + ".tmp'; mv '" + out.string() + ".tmp' '" +
                                                out.string() + "'")
                                  .string()});
  ASSERT_TRUE(child.ok()) << child.error().full();
  ASSERT_TRUE(wait_until([&] { return child->try_wait().has_value(); }));
  EXPECT_EQ(child->try_wait(), 0);
  EXPECT_EQ(slurp(out), "/dev/null\n/dev/null\n/dev/null\n");
}

TEST_F(ProcessTest, TryWaitReportsNothingWhileRunningThenCachesTheCode) {
  auto child = runner_.spawn({held("held", "", 7).string()});
  ASSERT_TRUE(child.ok()) << child.error().full();
  // Equal pids show that the script runs as the direct child, with no process in between.
  EXPECT_EQ(recorded_pid("held"), child->id());
  EXPECT_EQ(child->try_wait(), std::nullopt);
  release();
  ASSERT_TRUE(wait_until([&] { return child->try_wait().has_value(); }));
  // Checked without polling: the try_wait that delivered the code has reaped the child as well.
  EXPECT_TRUE(reaped(child->id()));
  // Reaped already: the code comes from the cache, again and again.
  EXPECT_EQ(child->try_wait(), 7);
  EXPECT_EQ(child->try_wait(), 7);
}

TEST_F(ProcessTest, TryWaitReportsSignalsAs128PlusNumber) {
  auto child = runner_.spawn({held("signalled", "", 0).string()});
  ASSERT_TRUE(child.ok());
  // Waits until the script is up; the pid itself is not needed because the child's id is known.
  recorded_pid("signalled");
  ASSERT_EQ(::kill(child->id(), SIGKILL), 0);
  ASSERT_TRUE(wait_until([&] { return child->try_wait().has_value(); }));
  EXPECT_EQ(child->try_wait(), 137);
}

TEST_F(ProcessTest, OpenStartsXdgOpenWithTheTargetAloneAndReapsIt) {
  const auto args = dir_ / "args";
  const auto fds = dir_ / "open-fds";
  // Stands in for the real xdg-open, since its folder comes first in PATH. The system folders stay
  // in PATH for readlink and sleep.
  held("xdg-open",
       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args.string() +
           "'\nr=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\nprintf '%s\\n' \"$r\" > '" +
           fds.string() + "'",
       0);
  ScopedEnv path("PATH", dir_.path().string() + ":/usr/bin:/bin");
  // A shell would split this at the blank, cut it at '&' and run $(id). The script prints one line
  // per argument, so a single unchanged line proves one untouched argument.
  const std::string target = "https://example.com/a b?x=1&y=$(id)";

  ASSERT_TRUE(dori_system::process::open(target).ok());
  // open returned while the opener still waits for the release.
  const pid_t pid = recorded_pid("xdg-open");
  EXPECT_FALSE(reaped(pid));
  EXPECT_EQ(slurp(args), target + "\n");
  EXPECT_EQ(slurp(fds), "/dev/null\n/dev/null\n/dev/null\n");

  release();
  // The test holds no handle to this child, so nobody but open's own side can reap it.
  EXPECT_TRUE(wait_until([&] { return reaped(pid); })) << "the opener was left as a zombie";
}

TEST_F(ProcessTest, OpenFailsWhenTheOpenerCannotStart) {
  // Only the test folder is searched and it holds no xdg-open, so the failure does not depend on
  // what the machine has installed.
  ScopedEnv path("PATH", dir_.path().string());
  auto st = dori_system::process::open("/tmp");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().code, std::errc::no_such_file_or_directory);
}

}  // namespace
