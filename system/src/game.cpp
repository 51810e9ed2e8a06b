/*
 * Follows game processes to their exit and ends them by request or by signal. start_watcher() puts
 * a thread on the pid, which stores the exit status through reap(); send() and
 * Signal::wait_timeout() look at that status under the same mutex. RunningGame::stop() asks
 * through a file and leaves a watchdog behind, while InstantPlay holds at most one waiting game
 * until it is replaced or released.
 */
#include "dori/system/game.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "dori/core/files.hpp"
#include "dori/core/vulkan_state.hpp"
#include "dori/system/log.hpp"
#include "dori/system/proc_table.hpp"
#include "dori/thread.hpp"

namespace dori_system::game {
namespace {

constexpr std::chrono::seconds kStopWatchdog{15};
constexpr std::chrono::seconds kWaitingGameGrace{3};
// How often a waiter looks at the process clock, so that a test clock moved
// forward is noticed.
constexpr std::chrono::milliseconds kWaitSlice{25};

struct RunningList {
  std::mutex mutex;
  std::vector<std::shared_ptr<RunningGame>> games;
};

RunningList& running_list() {
  static RunningList list;
  return list;
}

std::atomic<bool> g_instant_play_created{false};

// SIGTERM, then SIGKILL when the process has not ended within the grace time.
void end_waiting_game(const WaitingGame& game) {
  if (!game.process) return;
  game.process->terminate();
  // A true result means the exit was recorded within the grace time, so SIGKILL goes just to a
  // game that outlasted it.
  if (!Signal::wait_timeout(*game.process, kWaitingGameGrace)) game.process->kill();
}

}  // namespace

std::optional<int> GameProcess::exit_status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool GameProcess::is_running() const { return !exit_status().has_value(); }

void GameProcess::send(int signal) {
  // reap() collects the child under this same lock, so while status_ is empty the pid cannot have
  // passed to another process.
  std::lock_guard lock(mutex_);
  // Never 0 or -1: those would reach a whole process group or every process.
  if (!status_ && pid_ > 0) ::kill(pid_, signal);
}

void GameProcess::terminate() { send(SIGTERM); }
void GameProcess::kill() { send(SIGKILL); }

void GameProcess::record_exit(int status) {
  {
    std::lock_guard lock(mutex_);
    if (status_) return;
    status_ = status;
  }
  exited_.notify_all();
}

void GameProcess::reap() {
  {
    std::lock_guard lock(mutex_);
    if (!status_) {
      int raw = 0;
      pid_t got;
      do {
        // The watcher calls this once waitid() has seen the exit, so it returns without holding up
        // others that want the lock.
        got = ::waitpid(pid_, &raw, 0);
      } while (got < 0 && errno == EINTR);
      int code = -1;
      // Exit code 3 is stored as 3, death by SIGKILL (9) as 128 + 9 = 137, and a failed wait as
      // -1.
      if (got == pid_ && WIFEXITED(raw)) code = WEXITSTATUS(raw);
      else if (got == pid_ && WIFSIGNALED(raw)) code = 128 + WTERMSIG(raw);
      status_ = code;
    }
  }
  exited_.notify_all();
}

dori::Result<std::shared_ptr<GameProcess>> start_watcher(pid_t pid) {
  auto process = std::make_shared<GameProcess>(pid);
  auto started = dori::thread::spawn_detached("", [process] {
    siginfo_t info{};
    int rc;
    do {
      // WNOWAIT reports the exit but leaves the zombie in place for reap(). This long wait runs
      // without the mutex, which keeps send() and exit_status() usable meanwhile.
      rc = ::waitid(P_PID, static_cast<id_t>(process->pid()), &info, WEXITED | WNOWAIT);
    } while (rc != 0 && errno == EINTR);
    process->reap();
  });
  if (!started) return started.error();
  return process;
}

bool Signal::wait_timeout(const GameProcess& process, dori::clock::Duration timeout) {
  const auto deadline = dori::clock::steady_now() + timeout;
  std::unique_lock lock(process.mutex_);
  for (;;) {
    if (process.status_) return true;
    const auto now = dori::clock::steady_now();
    if (now >= deadline) return false;
    // With 10 ms left it waits 10 ms, with 3 s left 25 ms. A notify or a stray wakeup merely leads
    // to another look at the status and the clock.
    process.exited_.wait_for(lock, std::min<dori::clock::Duration>(deadline - now, kWaitSlice));
  }
}

void RunningGame::stop() {
  bool expected = false;
  if (!stopping.compare_exchange_strong(expected, true)) return;
  if (!request_close()) {
    dori_core::launch::mark_vulkan_state_idle(game_dir);
    process->terminate();
    return;
  }
  // The thread gets copies of the folder and the process pointer, not this, because it may outlive
  // the RunningGame.
  auto started = dori::thread::spawn_detached("", [dir = game_dir, proc = process] {
    watchdog(dir, proc, kStopWatchdog);
  });
  if (!started) dori_system::log::warn("Couldn't start the stop watchdog", started.error());
}

void RunningGame::kill_tree() {
  stopping.store(true);
  dori_core::launch::mark_vulkan_state_idle(game_dir);
  if (process->is_running() && process->pid() > 0) {
    // The tree is read before the game is killed: children of a dead parent are re-parented and
    // could no longer be found from its pid.
    auto tree = proc_table::descendants(proc_table::snapshot(), process->pid());
    for (auto it = tree.begin() + 1; it != tree.end(); ++it) {
      if (*it > 0) ::kill(*it, SIGKILL);
    }
  }
  process->kill();
}

bool RunningGame::request_close() {
  stopping.store(true);
  const auto dir = game_dir / "dori";
  if (!dori_core::files::create_dirs(dir)) return false;
  return dori_core::files::write_atomic(dir / "close-request", std::to_string(process->pid())).ok();
}

void RunningGame::watchdog(std::filesystem::path game_dir, std::shared_ptr<GameProcess> process,
                           dori::clock::Duration timeout) {
  // A game that closed by itself in time gets no signal, and its Vulkan state is left as it is.
  if (Signal::wait_timeout(*process, timeout)) return;
  dori_core::launch::mark_vulkan_state_idle(game_dir);
  process->terminate();
}

std::vector<std::shared_ptr<RunningGame>> running_games() {
  RunningList& list = running_list();
  std::lock_guard lock(list.mutex);
  // Callers get a copy, so they can go through it without the lock, and the shared pointers keep
  // the games alive.
  return list.games;
}

void add_running_game(std::shared_ptr<RunningGame> game) {
  RunningList& list = running_list();
  std::lock_guard lock(list.mutex);
  list.games.push_back(std::move(game));
}

void remove_running_game(const std::shared_ptr<RunningGame>& game) {
  RunningList& list = running_list();
  std::lock_guard lock(list.mutex);
  std::erase(list.games, game);
}

InstantPlay& InstantPlay::get() {
  static InstantPlay service;
  g_instant_play_created.store(true);
  return service;
}

bool InstantPlay::has_instance() { return g_instant_play_created.load(); }

std::optional<WaitingGame> InstantPlay::set_waiting(WaitingGame game) {
  std::lock_guard lock(mutex_);
  // The game that was waiting before is handed back still running; ending it is up to the caller.
  return std::exchange(waiting_, std::move(game));
}

void InstantPlay::release() {
  std::optional<WaitingGame> game;
  {
    std::lock_guard lock(mutex_);
    // Taking the game out under the lock means two releases cannot end it twice. The ending
    // itself, which may take the 3 s grace time, runs after the lock is dropped.
    game.swap(waiting_);
  }
  if (!game) return;
  end_waiting_game(*game);
  std::error_code ignored;
  std::filesystem::remove(game->park_signal, ignored);
}

void InstantPlay::release_for(const std::string& profile_id) {
  std::optional<WaitingGame> game;
  {
    std::lock_guard lock(mutex_);
    // Check and swap share one lock, so the game taken is the one whose profile was compared.
    if (!waiting_ || waiting_->profile_id != profile_id) return;
    game.swap(waiting_);
  }
  dori_system::log::info("[instant-play] releasing the waiting game: " + game->profile_name.value_or("null") +
                         " is about to change");
  end_waiting_game(*game);
}

}  // namespace dori_system::game
