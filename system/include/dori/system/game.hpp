#pragma once
// Games started by this launcher: their process records, stopping them, and
// the hidden waiting game of instant play.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/result.hpp"

namespace dori_system::game {

// A started game process and, once it ended, its exit status.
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

  // SIGTERM / SIGKILL, unless an exit status is recorded.
  void terminate();
  void kill();

  // Records the exit status of a process reaped elsewhere (the first record
  // wins) and wakes every waiter.
  void record_exit(int status);

 private:
  friend struct Signal;
  friend dori::Result<std::shared_ptr<GameProcess>> start_watcher(pid_t pid);
  // Reaps the ended child and records its status, under the lock.
  void reap();
  void send(int signal);

  const pid_t pid_;
  mutable std::mutex mutex_;
  mutable std::condition_variable exited_;
  std::optional<int> status_;
};

// Starts the watcher thread of a child process of this launcher: it waits for
// the child to end without reaping it, then reaps it and records the status
// under the record's lock, so a signal sent under that lock never reaches a
// recycled process id.
dori::Result<std::shared_ptr<GameProcess>> start_watcher(pid_t pid);

struct Signal {
  // Waits until an exit status is recorded or `timeout` has passed on the
  // process clock; true when the process has ended.
  static bool wait_timeout(const GameProcess& process, dori::clock::Duration timeout);
};

// A game in the running-games list.
struct RunningGame {
  RunningGame(std::filesystem::path dir, std::shared_ptr<GameProcess> proc)
      : game_dir(std::move(dir)), process(std::move(proc)) {}

  std::atomic<bool> stopping{false};  // set once a stop or force stop began
  const std::filesystem::path game_dir;
  const std::shared_ptr<GameProcess> process;

  // Asks the game to close and keeps a 15 s watchdog; returns at once. A
  // second call while a stop is under way does nothing.
  void stop();
  // SIGKILL to every descendant of the game, then to the game.
  void kill_tree();
  bool is_running() const { return process->is_running(); }

  // Writes the process id to {game_dir}/dori/close-request, which the game's
  // client mod watches. False when it could not be written.
  bool request_close();

  // Waits up to `timeout` for the process to end; if it still runs, resets
  // the renderer state file and sends SIGTERM.
  static void watchdog(std::filesystem::path game_dir, std::shared_ptr<GameProcess> process,
                       dori::clock::Duration timeout);
};

// The games started by this launcher that are still listed as running.
std::vector<std::shared_ptr<RunningGame>> running_games();
void add_running_game(std::shared_ptr<RunningGame> game);
void remove_running_game(const std::shared_ptr<RunningGame>& game);

// The game started hidden ahead of Play.
struct WaitingGame {
  std::string profile_id;
  std::optional<std::string> profile_name;
  std::shared_ptr<GameProcess> process;
  std::filesystem::path park_signal;
};

// The process-wide instant-play service with its one waiting-game slot.
class InstantPlay {
 public:
  // The service, created on first use.
  static InstantPlay& get();
  // Whether `get` has created the service in this process.
  static bool has_instance();

  InstantPlay(const InstantPlay&) = delete;
  InstantPlay& operator=(const InstantPlay&) = delete;

  // Puts a waiting game in the slot; returns the one it replaces.
  std::optional<WaitingGame> set_waiting(WaitingGame game);
  // Ends the waiting game, whatever its profile: SIGTERM, SIGKILL after 3 s,
  // then its park signal file is deleted. Blocks up to 3 s.
  void release();
  // Ends the waiting game only when it waits for `profile_id`.
  void release_for(const std::string& profile_id);

 private:
  InstantPlay() = default;

  std::mutex mutex_;
  std::optional<WaitingGame> waiting_;
};

}  // namespace dori_system::game
