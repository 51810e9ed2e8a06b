/*
 * Runs shell scripts as games and checks how they are brought to an end: by a close request, by
 * SIGTERM once a deadline has passed, by SIGKILL for a whole process tree, by the release of a
 * waiting game, and by a signal that hits the launcher itself. The scripts report through files in
 * a temporary folder, such as `ready`, `term` and pid files, and the tests poll for these instead
 * of sleeping for a fixed time. Deadlines run on a fake clock, whose count of reads tells a test
 * that another thread has reached its wait. Two further tests check the process table, one on
 * made-up entries and one on live processes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/log_file.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/system/proc_table.hpp"
#include "dori/system/signals.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/thread.hpp"
#include "process_probe.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace game = dori_system::game;
namespace proc_table = dori_system::proc_table;
using dori::testsupport::TempDir;
using dori::testsupport::thread_ids;
using dori::testsupport::thread_runs;
using dori::testsupport::threads_added;
using dori::testsupport::write_file;
using dori::testsupport::write_script;
using dori_system::testing::answers_marker;
using dori_system::testing::gone;
using dori_system::testing::marker_trap;
using dori_system::testing::slurp;
using dori_system::testing::spawn_script;
using dori_system::testing::thread_count;
using dori_system::testing::wait_until;

// Profile fields other than id and name keep their defaults. The process may be null, which one
// test uses to fill the slot without a live game.
game::WaitingGame make_waiting(std::string id, std::optional<std::string> name,
                                std::shared_ptr<game::GameProcess> process, fs::path park) {
  game::WaitingGame waiting;
  waiting.profile.id = std::move(id);
  waiting.profile.name = std::move(name);
  waiting.process = std::move(process);
  waiting.park_signal = std::move(park);
  return waiting;
}

// Game scripts see the test folder as $DIR and touch $DIR/ready once their
// traps are set.
constexpr const char* kRunsUntilSignalled = ": > \"$DIR/ready\"; while :; do sleep 0.05; done";
// The trap does not exit, so the script outlives SIGTERM and leaves `term` as proof that the
// signal arrived.
constexpr const char* kRecordsSigterm =
    "trap 'echo term > \"$DIR/term\"' TERM; : > \"$DIR/ready\"; while :; do sleep 0.05; done";
// An empty trap makes the shell ignore SIGTERM, so it takes a signal that cannot be ignored, such
// as SIGKILL, to end this script.
constexpr const char* kIgnoresSigterm = "trap '' TERM; : > \"$DIR/ready\"; while :; do sleep 0.05; done";
// The two state texts differ in the phase line alone, so a match with kStateIdle also proves that
// the renderer line was kept.
constexpr const char* kStateBefore = "phase=running\nrenderer=vulkan\n";
constexpr const char* kStateIdle = "phase=idle\nrenderer=vulkan\n";

// Waits for the closing newline, because the shell creates the file empty before `echo` fills it
// and an early read could find no number. Gives -1 if no full line turns up in time.
pid_t read_pid(const fs::path& file) {
  std::string text;
  if (!wait_until([&] { text = slurp(file); return !text.empty() && text.back() == '\n'; })) return -1;
  return static_cast<pid_t>(std::stoi(text));
}

// Gives each test its own folder with a state file in the running phase. Games started through
// `launch` are kept in `processes_` and killed at the end; pids that a test learns in another way
// go into `others_` by hand.
class GameStop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the test starts anything, so that TearDown knows which count to come back to.
    threads_at_start_ = thread_count();
    write_file(state_file(), kStateBefore);
  }

  void TearDown() override {
    // Killing comes before the wait for threads, since a thread that watches a live game would
    // otherwise stay on.
    for (auto& process : processes_) process->kill();
    for (pid_t pid : others_) {
      if (!gone(pid)) ::kill(pid, SIGKILL);
    }
    // Watchers and watchdogs of this test end before the next test counts.
    wait_until([&] { return thread_count() <= threads_at_start_; });
  }

  fs::path game_dir() const { return dir_ / "game"; }
  fs::path state_file() const { return game_dir() / "config" / "dori-vulkan-state.properties"; }
  fs::path close_request() const { return game_dir() / "dori" / "close-request"; }

  // The old `ready` has to go first: a test may launch several scripts in turn, and a leftover
  // file would let `launch` return before the new script has set its traps. DIR is exported so
  // that a nested script such as child.sh sees it too.
  fs::path script(const std::string& body) {
    fs::remove(dir_ / "ready");
    return write_script(dir_.path(), "game.sh", "DIR='" + dir_.path().string() + "'; export DIR\n" + body);
  }

  // A running game of `body` with its watcher, ready to be signalled.
  std::shared_ptr<game::GameProcess> launch(const std::string& body) {
    pid_t pid = spawn_script(script(body));
    EXPECT_GT(pid, 0);
    auto process = game::start_watcher(pid);
    EXPECT_TRUE(process.ok());
    // Stored before the wait below, so TearDown kills the process even if `ready` never appears.
    processes_.push_back(*process);
    // Until its trap is set, SIGTERM has its default effect and would end the script, so returning
    // earlier would make the results depend on timing.
    EXPECT_TRUE(wait_until([&] { return fs::exists(dir_ / "ready"); }));
    return *process;
  }

  // The process stays shared with `processes_`, so it can still be killed after the test has
  // dropped the RunningGame.
  std::shared_ptr<game::RunningGame> start(const std::string& body) {
    return std::make_shared<game::RunningGame>(game_dir(), launch(body));
  }

  TempDir dir_;
  int threads_at_start_ = 0;
  std::vector<std::shared_ptr<game::GameProcess>> processes_;
  std::vector<pid_t> others_;
};

// The fake clock moves in two jumps: at 14 s the game must still run, and at 14 + 2 = 16 s, past
// the limit of 15 s, it must have been signalled. The script sets no trap, so SIGTERM itself ends
// it and the recorded status is 128 + 15 = 143.
TEST_F(GameStop, StopTwiceWritesOneCloseRequestAndKeepsOneWatchdogThatSendsSigtermAfter15s) {
  dori::testsupport::FakeClock clock;
  auto running = start(kRunsUntilSignalled);
  // Only the threads started from here on count: one of an earlier test may
  // end meanwhile.
  const std::vector<pid_t> before = thread_ids();

  running->stop();
  EXPECT_TRUE(running->close_requested);
  EXPECT_EQ(slurp(close_request()), std::to_string(running->process->pid()));
  // With the first request out of the way, a second write would show up as a new file.
  fs::remove(close_request());
  running->stop();
  EXPECT_FALSE(fs::exists(close_request()));

  // The watchdog reads the clock for its deadline, then once per turn of its
  // wait; nothing else here reads it.
  ASSERT_TRUE(wait_until([&] { return clock.steady_reads() >= 2; }));
  clock.advance(14s);
  // The count is taken after the jump, so both reads awaited next happen at 14 s. The second one
  // shows that the first did not end the wait.
  const std::size_t reads = clock.steady_reads();
  // Read again after it saw the 14 s: it went on waiting.
  ASSERT_TRUE(wait_until([&] { return clock.steady_reads() >= reads + 2; }));
  // Two calls of stop must have added a single thread. Its id is kept to see that same thread end
  // later.
  const std::vector<pid_t> watchdogs = threads_added(before, thread_ids());
  ASSERT_EQ(watchdogs.size(), 1u);
  EXPECT_TRUE(running->is_running());
  EXPECT_EQ(slurp(state_file()), kStateBefore);

  clock.advance(2s);
  ASSERT_TRUE(wait_until([&] { return !running->is_running(); }));
  EXPECT_EQ(running->process->exit_status(), 128 + SIGTERM);
  EXPECT_EQ(slurp(state_file()), kStateIdle);
  // The watchdog must be gone before the fake clock is.
  EXPECT_TRUE(wait_until([&] { return !thread_runs(watchdogs[0]); }));
}

// The script exits by itself once the request file exists. Status 0 instead of 143 shows that no
// signal ended it, and the unchanged state file shows that a written request alone leaves the
// phase as it was.
TEST_F(GameStop, StopOnAGameThatClosesItselfSendsNoSignal) {
  auto running = start(": > \"$DIR/ready\"; while [ ! -f \"$DIR/game/dori/close-request\" ]; do sleep 0.02; done; exit 0");
  running->stop();
  ASSERT_TRUE(wait_until([&] { return !running->is_running(); }));
  EXPECT_EQ(running->process->exit_status(), 0);
  EXPECT_EQ(slurp(state_file()), kStateBefore);
}

// Each case blocks the path of the close request in its own way. The script records SIGTERM and
// lives on, so the test can tell the arrival of the signal from the end of the game.
TEST_F(GameStop, StopThatCannotWriteTheCloseRequestSendsSigtermAtOnceWithoutWatchdog) {
  const fs::path outside = dir_ / "outside";
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a file where the folder would go", [&] { write_file(game_dir() / "dori", "a file"); }},
      // The game's own link is never followed: nothing is written outside.
      {"a link to a folder outside", [&] { fs::create_directory_symlink(outside, game_dir() / "dori"); }},
  };
  for (const auto& [name, plant] : cases) {
    SCOPED_TRACE(name);
    // Both cases share one folder, so the traces of the first are cleared. remove_all takes away a
    // link itself and not its target, which is why `outside` is emptied separately.
    fs::remove_all(game_dir() / "dori");
    fs::remove_all(outside);
    // A `term` left by the first case would satisfy the wait below without any signal.
    fs::remove(dir_ / "term");
    fs::create_directories(outside);
    write_file(state_file(), kStateBefore);
    plant();
    auto running = start(kRecordsSigterm);
    // Taken after the start, so the game's own watcher does not count as an added thread.
    const std::vector<pid_t> before = thread_ids();

    running->stop();
    EXPECT_TRUE(wait_until([&] { return fs::exists(dir_ / "term"); }));
    EXPECT_TRUE(threads_added(before, thread_ids()).empty()) << "a watchdog was started";
    EXPECT_TRUE(running->is_running());
    EXPECT_EQ(slurp(state_file()), kStateIdle);
    EXPECT_TRUE(fs::is_empty(outside));
    // The script survives SIGTERM, so it is killed and waited for before the next case clears the
    // folder it uses.
    running->process->kill();
    running->process->wait();
  }
}

// A second stop after a written request does nothing more, but a request that failed must not
// count as made: the stop after it still has to fall back to the signal.
TEST_F(GameStop, StopAfterAFailedCloseRequestStillSendsSigterm) {
  write_file(game_dir() / "dori", "a file");
  auto running = start(kRecordsSigterm);
  EXPECT_FALSE(running->request_close());
  running->stop();
  EXPECT_TRUE(wait_until([&] { return fs::exists(dir_ / "term"); }));
  running->process->kill();
  running->process->wait();
}

// Builds three levels: the game, child.sh, and a `sleep` that child.sh starts in the background.
// Each shell writes the pid of what it started, so the test can check every level. The game's
// status must be 128 + 9 = 137.
TEST_F(GameStop, ForceStopKillsChildAndGrandchildAndTheGame) {
  write_script(dir_.path(), "child.sh", "sleep 1000 & echo $! > \"$DIR/grandchild.pid\"; wait");
  auto running = start("sh \"$DIR/child.sh\" & echo $! > \"$DIR/child.pid\"; " + std::string(kRunsUntilSignalled));
  const pid_t child = read_pid(dir_ / "child.pid");
  const pid_t grandchild = read_pid(dir_ / "grandchild.pid");
  ASSERT_GT(child, 0);
  ASSERT_GT(grandchild, 0);
  // Registered before the kill, so TearDown ends both should kill_tree miss them.
  others_ = {child, grandchild};

  running->kill_tree();
  EXPECT_TRUE(running->close_requested);
  EXPECT_EQ(slurp(state_file()), kStateIdle);
  ASSERT_TRUE(wait_until([&] { return !running->is_running(); }));
  EXPECT_EQ(running->process->exit_status(), 128 + SIGKILL);
  EXPECT_TRUE(wait_until([&] { return gone(child) && gone(grandchild); }));
}

TEST_F(GameStop, ForceStopOnAGameWithARecordedExitSignalsNothing) {
  // A live process whose record already says it ended: nothing may reach it
  // or its child.
  write_script(dir_.path(), "child.sh",
               marker_trap(dir_ / "child.marker") + "echo $$ > \"$DIR/child.pid\"; while :; do sleep 0.05; done");
  const pid_t pid = spawn_script(
      script(marker_trap(dir_ / "game.marker") + "sh \"$DIR/child.sh\" & " + std::string(kRunsUntilSignalled)));
  ASSERT_GT(pid, 0);
  const pid_t child = read_pid(dir_ / "child.pid");
  others_ = {pid, child};
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "ready"); }));
  // Built by hand and not through start_watcher, so the exit recorded on the next line stands
  // although the process is alive.
  auto process = std::make_shared<game::GameProcess>(pid);
  process->record_exit(0);
  game::RunningGame ended(game_dir(), process);

  // The flag and the idle phase are still set; a recorded exit holds back just the signals. The
  // markers then show that both scripts still respond, which says more than a pid that exists.
  ended.kill_tree();
  EXPECT_TRUE(ended.close_requested);
  EXPECT_EQ(slurp(state_file()), kStateIdle);
  EXPECT_EQ(process->exit_status(), 0);
  EXPECT_TRUE(answers_marker(pid, dir_ / "game.marker"));
  EXPECT_TRUE(answers_marker(child, dir_ / "child.marker"));
  EXPECT_FALSE(gone(pid));
  EXPECT_FALSE(gone(child));

  // No watcher was started for this process, so the test has to end it itself.
  dori_system::testing::end_child(pid);
}

// 2900 ms + 100 ms lands exactly on 3 s, so the grace must count as over once the clock equals its
// end. The script ignores SIGTERM, so the status must come from SIGKILL.
TEST_F(GameStop, ReleaseEndsAWaitingGameThatIgnoresSigtermWithSigkillAfter3s) {
  dori::testsupport::FakeClock clock;
  auto process = launch(kIgnoresSigterm);
  const fs::path park = dir_ / "park.signal";
  // Created beforehand, so that its absence at the end shows it was removed along the way.
  write_file(park, "");
  auto instant = game::InstantPlay::create({});
  EXPECT_FALSE(instant->set_waiting(make_waiting("p1", "Pack", process, park)).has_value());

  // The grace after SIGTERM runs on the process clock, read once for its end
  // and then once per turn of the wait; nothing else here reads it.
  std::thread releasing([&] { instant->release(); });
  EXPECT_TRUE(wait_until([&] { return clock.steady_reads() >= 2; }));
  clock.advance(2900ms);
  const std::size_t reads = clock.steady_reads();
  EXPECT_TRUE(wait_until([&] { return clock.steady_reads() >= reads + 2; }));
  EXPECT_TRUE(process->is_running()) << "killed before the grace ended";
  clock.advance(100ms);
  EXPECT_TRUE(wait_until([&] { return !process->is_running(); }));
  clock.advance(std::chrono::hours(1));  // a release that still waits ends now
  releasing.join();
  EXPECT_EQ(process->exit_status(), 128 + SIGKILL);
  EXPECT_FALSE(fs::exists(park));

  // The slot is empty now: a second release has nothing to wait for.
  const std::size_t before_second = clock.steady_reads();
  instant->release();
  EXPECT_EQ(clock.steady_reads(), before_second);
}

// A release for another profile must leave the game running and responsive, while one for its own
// profile ends it with SIGTERM. A profile without a name is logged as `null`.
TEST_F(GameStop, ReleaseForEndsTheWaitingGameOnlyForItsProfile) {
  struct Case {
    std::optional<std::string> name;
    std::string logged;
  };
  for (const Case& c : {Case{"Pack", "[INFO] [instant-play] releasing the waiting game: Pack is about to change\n"},
                        Case{std::nullopt, "[INFO] [instant-play] releasing the waiting game: null is about to change\n"}}) {
    SCOPED_TRACE(c.logged);
    auto process = launch(marker_trap(dir_ / "marker") + kRunsUntilSignalled);
    auto instant = game::InstantPlay::create({});
    EXPECT_FALSE(instant->set_waiting(make_waiting("p1", c.name, process, dir_ / "park.signal")).has_value());

    instant->release_for("p2");
    EXPECT_TRUE(answers_marker(process->pid(), dir_ / "marker"));
    EXPECT_TRUE(process->is_running());

    // The capture starts after the call for p2 and the whole output is compared, so the call for
    // p1 must print this one line and nothing else.
    dori::testsupport::capture_stdout();
    instant->release_for("p1");
    dori_core::flush_log();  // the console copies are written
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.logged);
    ASSERT_TRUE(wait_until([&] { return !process->is_running(); }));
    EXPECT_EQ(process->exit_status(), 128 + SIGTERM);
    // Shows that the slot takes a new game after the release. An entry without a process is enough
    // for that, and the release after it must cope with the null.
    EXPECT_FALSE(instant->set_waiting(make_waiting("p3", std::nullopt, nullptr, {})).has_value());
    instant->release();
  }
}

// For root 10 the first level is 11 and 12, then come 20 (child of 11) and 30 (child of 12),
// although 20 stands before 11 in the table. Entry 40 names itself as parent and must appear once
// without an endless loop. Root 77 is not in the table and comes back alone.
TEST(ProcTable, DescendantsAreBreadthFirstAndSkipSelfParents) {
  auto entry = [](pid_t pid, std::optional<pid_t> parent) {
    proc_table::Process p;
    p.pid = pid;
    p.parent = parent;
    return p;
  };
  const std::vector<proc_table::Process> table = {
      entry(1, 0),    entry(20, 11),  entry(10, 1),  entry(11, 10), entry(12, 10),
      entry(30, 12),  entry(40, 40),  entry(41, 40), entry(50, std::nullopt), entry(13, 99)};
  struct Case {
    pid_t root;
    std::vector<pid_t> expected;
  };
  for (const Case& c : {Case{10, {10, 11, 12, 20, 30}}, Case{40, {40, 41}}, Case{50, {50}}, Case{77, {77}}}) {
    EXPECT_EQ(proc_table::descendants(table, c.root), c.expected) << "root " << c.root;
  }
}

TEST(ProcTable, SnapshotListsThisProcessAndItsChildWithParentsExecutablesAndArguments) {
  TempDir dir;
  const fs::path script = write_script(dir.path(), "child.sh", "sleep 30");
  const pid_t child = spawn_script(script);
  ASSERT_GT(child, 0);
  // The shell may still be between fork and exec for a moment.
  const auto find = [&](pid_t pid) -> std::optional<proc_table::Process> {
    for (auto& p : proc_table::snapshot())
      if (p.pid == pid) return p;
    return std::nullopt;
  };
  std::optional<proc_table::Process> seen;
  // Before exec the child still carries this program's arguments, so the wait is for the shell's
  // two: its own path and the script's.
  EXPECT_TRUE(wait_until([&] { seen = find(child); return seen && seen->args.size() == 2; }));

  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->parent, ::getpid());
  EXPECT_EQ(seen->args, (std::vector<std::string>{"/bin/sh", script.string()}));
  EXPECT_TRUE(seen->exe.has_value());

  auto self = find(::getpid());
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(self->parent, ::getppid());
  EXPECT_EQ(self->exe, fs::read_symlink("/proc/self/exe"));
  EXPECT_FALSE(self->args.empty());

  dori_system::testing::end_child(child);
}

// A launcher-like child process: optionally a waiting game, the signal
// handler and its watcher thread. The parent signals it and watches it end.
struct SignalCase {
  int signal;
  bool waiting_game;
};

class SignalShutdown : public ::testing::TestWithParam<SignalCase> {};

// The launcher child's set-up; gives the waiting game's process id (0 when
// there is none). The child's clock stands still, so the game's grace after
// SIGTERM never runs out: the launcher ends only once the game has.
pid_t set_up_launcher(const fs::path& dir, bool waiting_game) {
  // Static, because the watcher thread runs on after this function has returned and the clock must
  // outlive it.
  static dori::testsupport::FakeClock standing;
  standing.drive_from_this_thread();
  pid_t game_pid = 0;
  if (waiting_game) {
    game_pid = spawn_script(dir / "game.sh");
    auto process = game::start_watcher(game_pid);
    // Each step that can fail has its own exit code, 3, 4 or 5. `_exit` skips the exit handlers
    // that the child copied from the test program.
    if (game_pid <= 0 || !process || !wait_until([&] { return fs::exists(dir / "ready"); })) ::_exit(3);
    auto instant = game::InstantPlay::create({});
    instant->set_waiting(make_waiting("p1", "Pack", *process, dir / "park.signal"));
    // Put in place before signals are handled, so that a signal handled at once already finds the
    // game.
    game::InstantPlay::install(std::move(instant));
  }
  if (!dori_system::signals::install()) ::_exit(4);
  // The watch gets a detached thread of its own, which lets this function return and report the
  // game's pid to the parent.
  if (!dori::thread::spawn_detached("instant-play-shutdown", [] { dori_system::signals::watch(); })) ::_exit(5);
  return game_pid;
}

TEST_P(SignalShutdown, TheWaitingGameIsReleasedThenTheSignalEndsTheLauncher) {
  const SignalCase c = GetParam();
  TempDir dir;
  write_script(dir.path(), "game.sh",
               "DIR='" + dir.path().string() + "'\ntrap 'echo term > \"$DIR/term\"; exit 0' TERM; : > \"$DIR/ready\"; "
               "while :; do sleep 0.05; done");
  // The set-up runs in a forked child because the signal is meant to end that whole process. Its
  // return value reaches the test as `forked.ready`.
  auto forked = dori_system::testing::fork_waiting<pid_t>([&] { return set_up_launcher(dir.path(), c.waiting_game); });
  const pid_t launcher = forked.pid;
  ASSERT_GT(launcher, 0);
  if (!forked.ready) {
    dori_system::testing::end_child(launcher);
    FAIL() << "the launcher child did not get ready";
  }
  const pid_t game_pid = *forked.ready;

  ::kill(launcher, c.signal);
  int status = 0;
  // Polled with WNOHANG, so a launcher that hangs gives a failed test and not a blocked one.
  if (!wait_until([&] { return ::waitpid(launcher, &status, WNOHANG) == launcher; })) {
    dori_system::testing::end_child(launcher);
    FAIL() << "the launcher did not end (a release that waits out the grace never ends here)";
  }
  // The launcher has to die from the signal itself; an ordinary exit with a code such as 143 would
  // fail here.
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  if (c.waiting_game) {
    // No polling is needed: the launcher may end only after its game, so both facts must already
    // hold.
    EXPECT_EQ(slurp(dir / "term"), "term\n");
    EXPECT_TRUE(gone(game_pid));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalShutdown,
                         ::testing::Values(SignalCase{SIGTERM, true}, SignalCase{SIGHUP, true},
                                           SignalCase{SIGINT, false}),
                         [](const auto& test) {
                           // sigabbrev_np gives the name without `SIG`, which makes test names
                           // such as `TERMWithWaitingGame` and `INTWithoutInstantPlay`.
                           return std::string(sigabbrev_np(test.param.signal)) +
                                  (test.param.waiting_game ? "WithWaitingGame" : "WithoutInstantPlay");
                         });

}  // namespace
