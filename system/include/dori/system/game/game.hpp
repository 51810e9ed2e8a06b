#pragma once
// Games started by this launcher: their process records, the running-games
// list and its change listeners, and stopping a game.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_system::game {

// A started game process and, once it ended, its exit code.
class GameProcess {
 public:
  explicit GameProcess(pid_t pid) : pid_(pid) {}
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code, 128 + the signal that ended it, or -1 when unknown;
  // absent while the process runs.
  std::optional<int> exit_status() const;
  bool is_running() const;

  // SIGTERM / SIGKILL, unless the exit is recorded.
  void terminate();
  void kill();

  // Blocks until the exit is recorded; returns the exit code.
  int wait() const;
  // Waits until the exit is recorded or `timeout` has passed on the process
  // clock; true when the process has ended.
  bool wait_timeout(dori::clock::Duration timeout) const;

  // Records the exit of a process reaped elsewhere (the first record wins)
  // and wakes every waiter.
  void record_exit(int status);

  // The exit watcher: waits for the child to end without reaping it, then
  // reaps it and records the code under the lock, so that a signal sent under
  // that lock never reaches a recycled process id. `input` (the writing end of
  // the child's standard input) is closed once the child is reaped.
  void watch_exit(dori::UniqueFd input);

 private:
  void send(int signal);

  const pid_t pid_;
  mutable std::mutex mutex_;
  mutable std::condition_variable exited_;
  std::optional<int> status_;
};

// Starts the exit watcher thread "dori-game-wait" of a child of this process,
// handing it the child's standard input writer.
dori::Result<std::shared_ptr<GameProcess>> start_watcher(pid_t pid, dori::UniqueFd input = {});

// One listed game.
struct RunningGame {
  RunningGame(std::filesystem::path profile_folder, std::shared_ptr<GameProcess> proc)
      : profile_dir(std::move(profile_folder)), process(std::move(proc)) {}

  // A new entry for a game just started: a fresh random id, started now.
  static dori::Result<std::shared_ptr<RunningGame>> make(const dori_core::instance::Instance& profile,
                                                         std::filesystem::path profile_dir,
                                                         std::filesystem::path log_path,
                                                         std::shared_ptr<GameProcess> process,
                                                         std::optional<std::string> server);

  std::string id;  // version-4 UUID
  dori_core::instance::Instance profile;
  std::filesystem::path log_path;
  const std::filesystem::path profile_dir;
  std::optional<std::string> server;  // the server the start was asked to join
  const std::shared_ptr<GameProcess> process;
  std::int64_t started_at = 0;  // epoch milliseconds
  std::atomic<bool> close_requested{false};
  std::atomic<bool> stop_started{false};  // the first stop has run

  bool is_running() const { return process->is_running(); }

  // Asks the game to close and keeps a 15 s watchdog; returns at once. When
  // the close request cannot be written, SIGTERM goes at once. Only the first
  // stop does anything; a close request made before it is not a stop.
  void stop();
  // SIGKILL to every descendant of the game, then to the game.
  void kill_tree();

  // Writes the process id to {profile_dir}/dori/close-request, which the
  // game's client mod watches. False when it could not be written.
  bool request_close();

  // Waits up to `timeout` for the process to end; if it still runs, resets
  // the Vulkan phase and sends SIGTERM.
  static void stop_watchdog(std::filesystem::path profile_dir, std::shared_ptr<GameProcess> process,
                            dori::clock::Duration timeout);
};

// kill_tree on a thread of its own: the process table and the profile's
// files are read there, never on the caller's (the interface's) thread.
// Without a thread it runs here.
void kill_tree_detached(const std::shared_ptr<RunningGame>& game);

// The listed games, in start order.
std::vector<std::shared_ptr<RunningGame>> running_games();
// The number of listed games of that profile id (entries without id never count).
std::size_t is_running(const std::string& profile_id);
// Appends to / removes by entry id from the list, then notifies the listeners.
void add_running_game(std::shared_ptr<RunningGame> game);
void remove_running_game(const std::string& entry_id);

// Change listeners, called in registration order under the listeners' lock:
// they must return quickly and must not register or remove listeners.
using ListenerId = std::uint64_t;
ListenerId add_running_games_listener(std::function<void()> listener);
void remove_running_games_listener(ListenerId id);
void notify_running_games_changed();

}  // namespace dori_system::game
