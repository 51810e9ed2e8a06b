/*
 * Checks the process-wide list of running games, the entries in it and the process record behind
 * each entry. Most of it uses made-up pids with an exit recorded by hand, so no real process is
 * needed. The last test spawns a live script and holds two records for its pid, one watched and
 * one marked as ended, to show that signals follow the record and not the pid. Because the list
 * and its listeners outlive a test, the list test takes out again what it adds.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/system/game/game.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "process_probe.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace game = dori_system::game;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_script;

// Builds an entry whose process already counts as ended, so nothing has to wait for pid 999999. An
// ended process does not take the entry off the list: it still counts until remove_running_game is
// called with its id.
std::shared_ptr<game::RunningGame> entry(const std::string& id, std::optional<std::string> profile_id) {
  auto process = std::make_shared<game::GameProcess>(999999);
  process->record_exit(0);
  auto listed = std::make_shared<game::RunningGame>("/nonexistent", process);
  listed->id = id;
  listed->profile.id = std::move(profile_id);
  return listed;
}

std::vector<std::string> ids(const std::vector<std::shared_ptr<game::RunningGame>>& games) {
  std::vector<std::string> out;
  for (const auto& g : games) out.push_back(g->id);
  return out;
}

TEST(RunningGames, ListCountsPerProfileAndTellsTheListenersInOrder) {
  std::vector<std::string> calls;
  // This listener reads the list from inside its own call. The new entry must therefore be in
  // place before listeners are told, and the list must be readable meanwhile: the first add gives
  // "first 1", not "first 0".
  const auto first = game::add_running_games_listener([&] { calls.push_back("first " + std::to_string(game::running_games().size())); });
  const auto second = game::add_running_games_listener([&] { calls.push_back("second"); });

  game::add_running_game(entry("e1", "p"));
  game::add_running_game(entry("e2", "p"));
  game::add_running_game(entry("e3", std::nullopt));
  game::add_running_game(entry("e4", "P"));
  EXPECT_EQ(ids(game::running_games()), (std::vector<std::string>{"e1", "e2", "e3", "e4"}));
  EXPECT_EQ(game::is_running("p"), 2u);
  EXPECT_EQ(game::is_running("P"), 1u);
  // An empty id does not match e3, which has no profile id at all. Ids also differ by case, so "p"
  // and "P" are counted apart.
  EXPECT_EQ(game::is_running(""), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second", "first 2", "second", "first 3", "second", "first 4",
                                             "second"}));

  calls.clear();
  game::remove_running_games_listener(first);
  auto snapshot = game::running_games();
  for (const char* id : {"e2", "e1", "e3", "e4"}) game::remove_running_game(id);
  EXPECT_TRUE(game::running_games().empty());
  EXPECT_EQ(snapshot.size(), 4u);  // a snapshot keeps its entries
  EXPECT_EQ(calls, std::vector<std::string>(4, "second"));
  game::remove_running_games_listener(second);

  // A listener that throws ends only its own call.
  const auto thrower = game::add_running_games_listener([] { throw std::runtime_error("listener failed"); });
  // Registered after the throwing listener, since only a later one can show that the round goes on
  // past the exception.
  const auto counter = game::add_running_games_listener([&] { calls.push_back("after"); });
  calls.clear();
  game::notify_running_games_changed();
  EXPECT_EQ(calls, std::vector<std::string>{"after"});
  game::remove_running_games_listener(thrower);
  game::remove_running_games_listener(counter);
}

TEST(RunningGames, MakeGivesAFreshIdAndTheStartTime) {
  dori_core::instance::Instance profile;
  profile.id = "p";
  auto process = std::make_shared<game::GameProcess>(1);
  auto a = game::RunningGame::make(profile, "/data/instances/p", "/log", process, std::string("mc.example.net"));
  auto b = game::RunningGame::make(profile, "/data/instances/p", "/log", process, std::nullopt);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ((*a)->id.size(), 36u);
  // In the 36-character text form of a UUID, the version digit follows 8 + 1 + 4 + 1 characters,
  // at index 14; 4 marks a random one.
  EXPECT_EQ((*a)->id[14], '4');
  EXPECT_NE((*a)->id, (*b)->id);
  EXPECT_EQ((*a)->profile, profile);
  EXPECT_EQ((*a)->server, "mc.example.net");
  EXPECT_GT((*a)->started_at, 0);
  EXPECT_FALSE((*a)->close_requested);
}

TEST(RunningGames, CloseRequestHoldsThePidAndCreatesTheFolder) {
  TempDir dir;
  auto process = std::make_shared<game::GameProcess>(4321);
  process->record_exit(0);
  game::RunningGame listed(dir / "profile", process);
  EXPECT_TRUE(listed.request_close());
  EXPECT_TRUE(listed.close_requested);
  EXPECT_EQ(dori::testsupport::read_file(dir / "profile" / "dori" / "close-request"), "4321");

  // A plain file named dori makes creating the folder of that name impossible. The request then
  // returns false, yet the entry is still marked as asked to close.
  write_file(dir / "blocked" / "dori", "a file where the folder goes");
  game::RunningGame blocked(dir / "blocked", process);
  EXPECT_FALSE(blocked.request_close());
  EXPECT_TRUE(blocked.close_requested);
}

TEST(GameProcessRecord, ZeroWaitAndSignalsAfterTheRecordedExit) {
  TempDir dir;
  // The ready file is created last, after both traps are set. A signal sent before that could end
  // the script instead of being caught.
  const fs::path script = write_script(dir.path(), "game.sh",
                                       dori_system::testing::marker_trap(dir / "marker") + "trap 'echo term > \"" +
                                           (dir / "term").string() + "\"' TERM; : > \"" + (dir / "ready").string() +
                                           "\"; while :; do sleep 0.05; done");
  const pid_t pid = dori_system::testing::spawn_script(script);
  ASSERT_GT(pid, 0);
  auto running = game::start_watcher(pid);
  ASSERT_TRUE(running);
  EXPECT_FALSE((*running)->wait_timeout(0s));
  EXPECT_TRUE(dori_system::testing::wait_until([&] { return fs::exists(dir / "ready"); }));

  // The record says it ended: the live process is never signalled.
  game::GameProcess ended(pid);
  ended.record_exit(5);
  EXPECT_TRUE(ended.wait_timeout(0s));
  EXPECT_EQ(ended.wait(), 5);
  ended.terminate();
  ended.kill();
  // The live script still answers its marker and has no term file, so neither terminate() nor
  // kill() on the ended record reached it.
  EXPECT_TRUE(dori_system::testing::answers_marker(pid, dir / "marker"));
  EXPECT_FALSE(fs::exists(dir / "term"));
  EXPECT_TRUE((*running)->is_running());

  (*running)->kill();
  // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137.
  EXPECT_EQ((*running)->wait(), 128 + SIGKILL);
  EXPECT_TRUE((*running)->wait_timeout(0s));
}

}  // namespace
