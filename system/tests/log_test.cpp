/*
 * Checks that a log line reaches the console as it is and the log file with a local time in front,
 * also when the file vanishes, the folder is missing, the console is closed or several threads
 * write at once. Lines are written by a separate thread, so the tests flush before they end a
 * capture or read the file. The later tests install the panic hook, let exceptions escape on the
 * main thread and on workers, and check both the logged report and the call handed on to the
 * previous hook.
 */
#include "dori/system/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/log.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "scoped_env.hpp"

namespace {

using dori::testsupport::TempDir;
using dori_system::testing::ScopedEnv;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Blank lines are kept and a last line without a line end counts as well, so size checks on the
// result also catch stray text at the end.
std::vector<std::string> log_lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Gives each test a log file in its own temporary folder. A derived fixture with its own SetUp has
// to call this one first, or its lines go to whatever path was set before.
class SystemLogTest : public ::testing::Test {
 protected:
  // What earlier tests logged reaches the console first, outside this one's
  // captures.
  void SetUp() override {
    dori_system::log::flush();
    dori_system::log::set_log_path(log_path());
  }
  std::filesystem::path log_path() const { return dir_ / "launcher.log"; }
  // Flushes first because lines may still be on their way to the writer thread. A file that was
  // never created reads as empty text.
  std::string file() const {
    dori_system::log::flush();
    return std::filesystem::exists(log_path()) ? dori::testsupport::read_file(log_path()) : std::string();
  }

  TempDir dir_;
};

// Matches a stamp such as "[09:05:03.042] ", including the blank after it. It has no capture
// groups, which the numbered groups of the concurrency test rely on.
const std::string kStamp = R"(\[\d{2}:\d{2}:\d{2}\.\d{3}\] )";

// The writer is a plain function pointer, so a case can only use a lambda without captures. The
// stream not named by on_stderr has to stay empty.
struct LineCase {
  const char* name;
  void (*write)();
  bool on_stderr;
  const char* console;
};

// Each wrap puts its text in front, so the outermost context is printed first and the cause, "disk
// full", last.
const dori::Error kChain =
    dori::Error("disk full").wrap("Couldn't write the file").wrap("Couldn't save the launcher settings");

const LineCase kLineCases[] = {
    {"info", [] { dori_system::log::info("Connectivity: offline"); }, false, "[INFO] Connectivity: offline\n"},
    {"warn_chain", [] { dori_system::log::warn("Couldn't write ai-launch.json", kChain); }, true,
     "[WARN] Couldn't write ai-launch.json: Couldn't save the launcher settings: Couldn't write the file: "
     "disk full\n"},
    {"warn_text", [] { dori_system::log::warn("Couldn't read it", "bad header"); }, true,
     "[WARN] Couldn't read it: bad header\n"},
    {"write_line_stdout", [] { dori_system::log::write_line("plain", false); }, false, "plain\n"},
    {"write_line_stderr", [] { dori_system::log::write_line("plain", true); }, true, "plain\n"},
};

TEST_F(SystemLogTest, ConsoleCopyHasNoTimeAndFileLineHasOne) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    // Leaves only this case's line in the file, as the pattern below has to match the whole
    // content.
    std::filesystem::remove(log_path());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    c.write();
    // Has to come before the captures end, or the console copy could be printed after them and be
    // missed.
    dori_system::log::flush();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.on_stderr ? err : out, c.console);
    EXPECT_EQ(c.on_stderr ? out : err, "");
    const std::string line = file();
    // Turns the expected console text into a pattern by putting a backslash before brackets and
    // dots: "[INFO] x" becomes "\[INFO\] x". A new case with other special characters, such as a
    // question mark, needs them added to the set.
    EXPECT_TRUE(std::regex_match(line, std::regex(kStamp + std::regex_replace(c.console, std::regex(R"([\[\]\.])"),
                                                                              R"(\$&)"))))
        << line;
  }
}

TEST_F(SystemLogTest, TimeIsLocalWithZeroFilledMilliseconds) {
  // The sign in a POSIX zone is reversed, so CET-1 lies one hour east of UTC. No summer time is
  // named, which keeps the offset fixed.
  ScopedEnv tz("TZ", std::string("CET-1"));
  dori::testsupport::FakeClock clock;
  // 2026-12-15 08:05:03.042 UTC is 09:05:03.042 in a zone one hour east.
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1797321903042LL)));
  ::testing::internal::CaptureStdout();
  dori_system::log::info("x");
  dori_system::log::flush();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(file(), "[09:05:03.042] [INFO] x\n");
}

TEST_F(SystemLogTest, EmbeddedLineEndGivesTwoFileLinesOnlyFirstStamped) {
  ::testing::internal::CaptureStdout();
  dori_system::log::info("first\nsecond");
  dori_system::log::flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[INFO] first\nsecond\n");
  const auto lines = log_lines_of(file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(kStamp + R"(\[INFO\] first)"))) << lines[0];
  // The second line has no stamp, so whoever reads the file has to take an unstamped line as part
  // of the entry above it.
  EXPECT_EQ(lines[1], "second");
}

TEST_F(SystemLogTest, FileDeletedWhileRunningIsCreatedAgain) {
  ::testing::internal::CaptureStdout();
  dori_system::log::info("one");
  // Makes sure that "one" is in the file before it is deleted. Otherwise it could land in the new
  // file and make two lines. A writer that kept the old file open would go on writing to the
  // deleted one, and "two" would be lost.
  dori_system::log::flush();
  std::filesystem::remove(log_path());
  dori_system::log::info("two");
  dori_system::log::flush();
  ::testing::internal::GetCapturedStdout();
  const auto lines = log_lines_of(file());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("] [INFO] two"));
}

TEST_F(SystemLogTest, UnwritableFileLeavesConsoleCopy) {
  dori_system::log::set_log_path(dir_ / "missing-folder" / "launcher.log");
  ::testing::internal::CaptureStderr();
  dori_system::log::warn("ctx", "still printed");
  dori_system::log::flush();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[WARN] ctx: still printed\n");
  // The missing folder is not created either; the line is just left out of the file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing-folder"));
}

// Both writers share the file and the writer thread, as at run time.
TEST_F(SystemLogTest, LinesOfConcurrentWritersAllLandInOrderAndNeverInterleave) {
  // Eight threads with 150 lines each give 1200 lines. Even threads use the system writer and odd
  // ones the core writer.
  constexpr int kThreads = 8;
  constexpr int kLines = 150;
  // Long enough for a line torn apart by another to break the pattern below.
  const std::string payload(300, 'x');
  // The core log has a path setting of its own, so it must be pointed at the same file and reset
  // afterwards, before the temporary folder goes away.
  dori_core::set_log_path(log_path());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &payload] {
      for (int i = 0; i < kLines; ++i) {
        const std::string line = "w" + std::to_string(t) + " " + std::to_string(i) + " " + payload + " end";
        if (t % 2 == 0) {
          dori_system::log::info(line);
        } else {
          dori_core::log_info(line);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto lines = log_lines_of(file());
  dori_core::set_log_path({});
  ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();

  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  // Group 1 is the optional stamp, group 2 the thread and group 3 the line number. The thread is a
  // single digit, which allows for up to ten threads.
  const std::regex shape("(" + kStamp + R"()?\[INFO\] w(\d) (\d+) x{300} end)");
  // Holds the number expected next from each thread. Together with the total count, it shows up a
  // lost, repeated or swapped line.
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    const int writer = std::stoi(m[2]);
    // The system writer stamps its lines, the core writer does not.
    EXPECT_EQ(m[1].matched, writer % 2 == 0) << line;
    // Each thread's own lines stay in the order it wrote them.
    EXPECT_EQ(std::stoi(m[3]), next[writer]++);
  }
}

TEST_F(SystemLogTest, ClosedConsolePipeStillGetsTheFileLine) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody reads the console any more
  // The child gets a pipe without a reader as its standard output, so its console write fails
  // while the file can still be written.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    dori_system::log::info("console gone");
    dori_system::log::flush();  // _exit runs no static destructor
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // WIFEXITED is false when a signal ended the child, so this also shows that SIGPIPE did not kill
  // it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(std::regex_match(file(), std::regex(kStamp + R"(\[INFO\] console gone\n)"))) << file();
}

// Runs in a fresh process, where start-up has set no log path yet.
TEST(SystemLogBeforeStartUp, PrintsToTheConsoleAndCreatesNoFile) {
  // This style starts the test binary again for the child instead of only forking, so no path set
  // by an earlier test is carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  // Only standard error is matched, hence standard output is sent there too. HOME and the working
  // folder both point at the empty folder, so a log file made in either would show up as exit code
  // 1; code 2 means the folder could not be entered. The dot between the two messages stands for
  // the line end.
  EXPECT_EXIT(
      {
        ::setenv("HOME", dir.path().c_str(), 1);
        if (::chdir(dir.path().c_str()) != 0) std::_Exit(2);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        dori_system::log::info("before start-up");
        dori_system::log::warn("Couldn't write ai-launch.json", "disk full");
        dori_system::log::flush();
        std::_Exit(std::filesystem::is_empty(dir.path()) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      R"(\[INFO\] before start-up.\[WARN\] Couldn't write ai-launch\.json: disk full)");
}

// Installs the hook with a recording function as the previous handler, so a test sees both the
// logged report and what is handed on.
class PanicHookTest : public SystemLogTest {
 protected:
  void SetUp() override {
    SystemLogTest::SetUp();
    dori_system::log::install_panic_hook([this](const std::string& name, const std::string& what) {
      std::lock_guard lock(mutex_);
      previous_calls_.emplace_back(name, what);
      cv_.notify_all();
    });
  }
  // The recording function holds a pointer to this fixture, so it must be removed before the
  // fixture is destroyed.
  void TearDown() override { dori::thread::set_panic_handler({}); }

  // The condition is checked under the lock before waiting, so a call that came in earlier is not
  // missed. Gives false after ten seconds.
  bool wait_for_previous(std::size_t n) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return previous_calls_.size() >= n; });
  }

  // The logged report: the thread line, the description, then stack frames.
  void expect_report(const std::string& thread_name, const std::string& message) {
    const auto lines = log_lines_of(file());
    // Three lines of text and at least one stack frame. Only the first two lines carry a stamp;
    // the message and the frames start without a bracket.
    ASSERT_GE(lines.size(), 4u) << file();
    EXPECT_THAT(lines[0], ::testing::EndsWith("] Uncaught exception on thread " + thread_name + ":"));
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(kStamp + "panicked at <unknown location>:"))) << lines[1];
    EXPECT_EQ(lines[2], message);
    for (std::size_t i = 3; i < lines.size(); ++i) {
      EXPECT_FALSE(lines[i].empty());
      EXPECT_THAT(lines[i], ::testing::Not(StartsWith("[")));
    }
  }

  // Guards previous_calls_, which the hook may extend from a worker thread while the test waits.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, std::string>> previous_calls_;
};

TEST_F(PanicHookTest, MainThreadFailureIsLoggedAndHandedToThePreviousHook) {
  ::testing::internal::CaptureStderr();
  // guard catches the exception, runs the handler on this same thread and returns false, so the
  // calls can be read below without waiting or locking.
  EXPECT_FALSE(dori::thread::guard([] { throw std::runtime_error("boom"); }));
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_THAT(err, StartsWith("Uncaught exception on thread main:\npanicked at <unknown location>:\nboom\n"));
  expect_report("main", "boom");
  ASSERT_EQ(previous_calls_.size(), 1u);
  EXPECT_EQ(previous_calls_[0], std::make_pair(std::string("main"), std::string("boom")));
}

TEST_F(PanicHookTest, UnnamedWorkerIsCalledQuestionMarkAndNamedOneByItsName) {
  struct Case {
    std::string name;
    std::string logged;
  };
  const Case cases[] = {{"", "?"}, {"dori-worker", "dori-worker"}};
  std::size_t calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // The report is checked from the first line of the file, so the one from the previous case has
    // to go.
    std::filesystem::remove(log_path());
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(dori::thread::spawn_detached(c.name, [] { throw std::runtime_error("worker failed"); }).ok());
    // A detached thread cannot be joined, so the recorded call is the sign that the report is
    // ready. The list grows over the cases, so the first waits for one call and the second for
    // two.
    ASSERT_TRUE(wait_for_previous(++calls));
    ::testing::internal::GetCapturedStderr();
    expect_report(c.logged, "worker failed");
    std::lock_guard lock(mutex_);
    EXPECT_EQ(previous_calls_.back(), std::make_pair(c.logged, std::string("worker failed")));
  }
}

TEST_F(PanicHookTest, ReturnedHookCanBeChainedByALaterHook) {
  // A later hook keeps the one installed before it and calls it.
  dori::thread::PanicHandler ours = dori_system::log::install_panic_hook({});
  // The hook was installed again with an empty previous handler, so nothing is recorded in
  // previous_calls_ here and the count is kept locally.
  int later_calls = 0;
  // Takes the place of the installed hook, which now runs only because this handler calls it.
  dori::thread::set_panic_handler([&](const std::string& name, const std::string& what) {
    ++later_calls;
    ours(name, what);
  });
  ::testing::internal::CaptureStderr();
  dori::thread::guard([] { throw std::runtime_error("chained"); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(later_calls, 1);
  expect_report("main", "chained");
}

}  // namespace
