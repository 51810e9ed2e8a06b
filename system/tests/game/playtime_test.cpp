/*
 * Exercises play time recording end to end: a game is listed as running, its exit is recorded, and
 * the resulting playtime.json is compared with the exact text expected. The fixture gives each
 * test its own data folder, a fake clock and a counting service. Most tests go through session(),
 * which fakes a finished process so that nothing has to wait. The last one spawns a real script
 * and checks the blocking path across threads, where the clock must be advanced before the process
 * is ended.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "dori/core/env.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/playtime.hpp"
#include "dori/system/game/playtime.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "process_probe.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace game = dori_system::game;
using dori::testsupport::FakeClock;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// Wall time in epoch milliseconds at which each session() ends, so a session of 60'000 must be
// recorded as starting at kEnd - 60'000.
constexpr std::int64_t kEnd = 1'772'373'909'000;

// Counts the end-of-game announcements. The count is atomic because record_playtime runs on a
// second thread in the last test while the test thread reads it.
class Notices : public dori_system::Service {
 public:
  void game_ended() override { ++count; }
  std::atomic<int> count{0};
};

// Builds the whole expected file, so key order and whitespace are checked too. The profile
// arguments are ready-indented entries, and tail must bring its own leading comma because it
// follows the last known value.
std::string record_text(const std::string& profiles_millis, const std::string& profiles_sessions, std::int64_t longest,
                        std::int64_t first, const std::string& tail = "") {
  return "{\n  \"millisByProfile\": {\n" + profiles_millis + "\n  },\n  \"sessionsByProfile\": {\n" + profiles_sessions +
         "\n  },\n  \"longestSessionMillis\": " + std::to_string(longest) +
         ",\n  \"firstRecordedEpochMillis\": " + std::to_string(first) + tail + "\n}";
}

class PlayTimeRecord : public ::testing::Test {
 protected:
  // The test's thread owns the time: threads earlier tests of the process
  // left sleeping on its clock (a profile kept ready to play) move nothing.
  void SetUp() override {
    env_.data_dir = dir_ / "data";
    clock_.drive_from_this_thread();
  }
  fs::path file() const { return env_.data_dir / "config" / "playtime.json"; }

  // A listed game of `profile_id` that ran `length` and ended at kEnd.
  void session(const std::string& profile_id, std::int64_t length) {
    // The wall clock stands at the start while the game is made and listed, then moves to kEnd
    // before recording; the difference is the session length.
    clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(kEnd - length)));
    dori_core::instance::Instance profile;
    profile.id = profile_id;
    auto process = std::make_shared<game::GameProcess>(999999);
    auto listed = game::RunningGame::make(profile, env_.data_dir / "instances" / profile_id, "/log", process, std::nullopt);
    ASSERT_TRUE(listed);
    game::add_running_game(*listed);
    // The exit is recorded by hand before record_playtime, which would otherwise wait for a
    // process that was never started.
    process->record_exit(0);
    clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(kEnd)));
    game::record_playtime(profile_id, *listed, env_, service_);
    EXPECT_TRUE(game::running_games().empty());
  }

  FakeClock clock_;
  TempDir dir_;
  dori_core::Env env_;
  std::shared_ptr<Notices> service_ = std::make_shared<Notices>();
};

TEST_F(PlayTimeRecord, SessionsAddUpShortOnesAreSkippedAndEveryEndIsAnnounced) {
  // One millisecond under the shortest session that counts: 10'000 is recorded below. No file is
  // created, yet the end is still announced.
  session("p", 9'999);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(service_->count, 1);

  session("p", 60'000);
  EXPECT_EQ(read_file(file()), record_text("    \"p\": 60000", "    \"p\": 1", 60'000, kEnd - 60'000));

  session("p", 30'000);
  session("a&b", 10'000);
  // 60'000 + 30'000 gives 90'000 for p, while the longest session and the first start stay those
  // of the 60'000 one. Profiles keep the order in which they were added, and the ampersand is
  // written as an escape.
  EXPECT_EQ(read_file(file()), record_text("    \"p\": 90000,\n    \"a\\u0026b\": 10000",
                                           "    \"p\": 2,\n    \"a\\u0026b\": 1", 60'000, kEnd - 60'000));
  EXPECT_EQ(service_->count, 4);
}

TEST_F(PlayTimeRecord, KeysOfOthersStayAfterTheKnownOnes) {
  // The unknown key comes first here and must move behind the known ones. Profile q has time but
  // no session count, and must not gain one.
  write_file(file(), R"({"note": "kept", "millisByProfile": {"q": 5}})");
  session("p", 20'000);
  EXPECT_EQ(read_file(file()), record_text("    \"q\": 5,\n    \"p\": 20000", "    \"p\": 1", 20'000, kEnd - 20'000,
                                           ",\n  \"note\": \"kept\""));
}

TEST_F(PlayTimeRecord, AFailedSaveIsLoggedAndTheSessionIsSavedWithTheNextOne) {
  // A regular file named config makes it impossible to create playtime.json beneath it, so the
  // save fails.
  write_file(env_.data_dir / "config", "a file where the folder goes");
  ::testing::internal::CaptureStderr();
  session("p", 20'000);
  dori_core::flush_log();  // the console copies are written
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[WARN] [play] Couldn't save the play time (kept for the next save): "), std::string::npos) << log;
  EXPECT_EQ(service_->count, 1);

  fs::remove(env_.data_dir / "config");
  session("p", 5'000);  // too short to count, but the kept session is saved
  EXPECT_EQ(read_file(file()), record_text("    \"p\": 20000", "    \"p\": 1", 20'000, kEnd - 20'000));
  // Adds to the kept session only once: 20'000 + 10'000 is 30'000 over two sessions.
  session("p", 10'000);
  EXPECT_EQ(read_file(file()), record_text("    \"p\": 30000", "    \"p\": 2", 20'000, kEnd - 20'000));
}

TEST_F(PlayTimeRecord, ARealGameIsWaitedForThenUnlisted) {
  TempDir scripts;
  // The script loops until it is terminated, so the recording cannot finish early.
  const pid_t pid = dori_system::testing::spawn_script(
      dori::testsupport::write_script(scripts.path(), "java", "while :; do sleep 0.05; done"));
  ASSERT_GT(pid, 0);
  auto process = game::start_watcher(pid);
  ASSERT_TRUE(process);
  clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(kEnd)));
  dori_core::instance::Instance profile;
  profile.id = "p";
  auto listed = game::RunningGame::make(profile, env_.data_dir / "instances" / "p", "/log", *process, std::nullopt);
  ASSERT_TRUE(listed);
  int changes = 0;
  const auto listener = game::add_running_games_listener([&] { ++changes; });
  game::add_running_game(*listed);
  // Such a thread, napping while the game runs.
  std::atomic<bool> awake{true};
  std::atomic<int> naps{0};
  std::thread napper([&] {
    while (awake) {
      dori::clock::sleep(std::chrono::milliseconds(5));
      ++naps;
    }
  });

  // Zero means the thread has not started yet; afterwards it holds the kernel thread id needed to
  // see what that thread is blocked on.
  std::atomic<pid_t> recorder = 0;
  std::thread running([&] {
    recorder = ::gettid();
    game::record_playtime("p", *listed, env_, service_);
  });
  // The recording waits for the game on a condition variable.
  EXPECT_TRUE(dori_system::testing::wait_until(
      [&] { return recorder != 0 && dori_system::testing::waits_on_futex(recorder); }));
  EXPECT_EQ(game::running_games().size(), 1u);
  EXPECT_EQ(service_->count, 0);
  // Two more naps are required, since one may already have been under way when the count was read.
  const int naps_before = naps;
  EXPECT_TRUE(dori_system::testing::wait_until([&] { return naps > naps_before + 1; })) << "the napping thread";
  // Time moves only here, and before the process ends, so the recorded length is exactly 75'000
  // despite the naps.
  clock_.advance(75s);
  (*process)->terminate();
  running.join();
  // The napper loops until this flag clears, so it must be cleared before the join.
  awake = false;
  napper.join();
  game::remove_running_games_listener(listener);

  EXPECT_TRUE(game::running_games().empty());
  // One change for listing the game and one for unlisting it.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(service_->count, 1);
  EXPECT_EQ(dori_core::settings::PlayTime::load(env_.data_dir).millis_by_profile.at("p"), 75'000);
}

}  // namespace
