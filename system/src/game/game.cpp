/*
 * Follows a game from its pid to its exit status and keeps the list of running games, whose
 * listeners are told of changes. A watcher thread runs watch_exit(), which collects the child and
 * stores the status under the mutex that send() also takes, so send() never signals a collected
 * pid. stop() writes a close request and falls back to SIGTERM, while kill_tree() goes straight to
 * SIGKILL. List and listeners have separate mutexes, and a change is announced after the list's is
 * released.
 */
#include "dori/system/game/game.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/launch/vulkan_state.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/system/log.hpp"
#include "dori/system/proc_table.hpp"
#include "dori/thread.hpp"

namespace dori_system::game {
namespace {

constexpr std::chrono::seconds kStopWatchdog{15};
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

struct Listeners {
  std::mutex mutex;
  // Counts up and is not reset, so the id of a removed listener cannot hit a newer one.
  ListenerId next = 1;
  std::vector<std::pair<ListenerId, std::function<void()>>> callbacks;
};

Listeners& listeners() {
  static Listeners all;
  return all;
}

int exit_code(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // SIGTERM (15) gives 143 and SIGKILL (9) gives 137, the numbers a shell would show.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

std::optional<int> GameProcess::exit_status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool GameProcess::is_running() const { return !exit_status().has_value(); }

void GameProcess::send(int signal) {
  std::lock_guard lock(mutex_);
  // Never 0 or -1: those would reach a whole process group or every process.
  if (!status_ && pid_ > 0) ::kill(pid_, signal);
}

void GameProcess::terminate() { send(SIGTERM); }
void GameProcess::kill() { send(SIGKILL); }

int GameProcess::wait() const {
  std::unique_lock lock(mutex_);
  // There is no time limit here: it ends when watch_exit() or record_exit() stores a status, or at
  // once if one is there.
  exited_.wait(lock, [&] { return status_.has_value(); });
  return *status_;
}

bool GameProcess::wait_timeout(dori::clock::Duration timeout) const {
  const auto deadline = dori::clock::steady_now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (status_) return true;
    const auto now = dori::clock::steady_now();
    if (now >= deadline) return false;
    // Short slices bring the loop back to the clock even without a notify; the last slice is cut
    // to the time left.
    exited_.wait_for(lock, std::min<dori::clock::Duration>(deadline - now, kWaitSlice));
  }
}

void GameProcess::record_exit(int status) {
  {
    std::lock_guard lock(mutex_);
    // The first status stays. A later call changes nothing and wakes nobody.
    if (status_) return;
    status_ = status;
  }
  exited_.notify_all();
}

void GameProcess::watch_exit(dori::UniqueFd input) {
  siginfo_t info{};
  int rc;
  do {
    // The wait for the exit runs without the lock, or send() would block for as long as the game
    // runs. WNOWAIT keeps the zombie, and with it the pid, until the locked part below.
    rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  } while (rc != 0 && errno == EINTR);
  {
    std::lock_guard lock(mutex_);
    if (!status_) {
      // After a successful wait the child is a zombie and this returns at
      // once; after a failed one it must not block while holding the lock.
      int raw = 0;
      pid_t got;
      do {
        got = ::waitpid(pid_, &raw, rc == 0 ? 0 : WNOHANG);
      } while (got < 0 && errno == EINTR);
      status_ = got == pid_ ? exit_code(raw) : -1;
    }
    // Closed before the lock is released, so whoever sees the status through this object finds the
    // input already closed.
    input.reset();
  }
  exited_.notify_all();
}

dori::Result<std::shared_ptr<GameProcess>> start_watcher(pid_t pid, dori::UniqueFd input) {
  auto process = std::make_shared<GameProcess>(pid);
  // The shared pointer lets the lambda be copied and lets its body move the descriptor out,
  // although captures are const there.
  auto owned = std::make_shared<dori::UniqueFd>(std::move(input));
  auto started = dori::thread::spawn_detached("dori-game-wait", [process, owned] {
    process->watch_exit(std::move(*owned));
  });
  if (!started) return started.error();
  return process;
}

dori::Result<std::shared_ptr<RunningGame>> RunningGame::make(const dori_core::instance::Instance& profile,
                                                             std::filesystem::path profile_dir,
                                                             std::filesystem::path log_path,
                                                             std::shared_ptr<GameProcess> process,
                                                             std::optional<std::string> server) {
  // The id comes first, so a failure returns before any game object exists. remove_running_game()
  // later finds the entry by it.
  auto id = dori_core::settings::random_uuid();
  if (!id) return id.error();
  auto game = std::make_shared<RunningGame>(std::move(profile_dir), std::move(process));
  game->id = std::move(*id);
  game->profile = profile;
  game->log_path = std::move(log_path);
  game->server = std::move(server);
  game->started_at = dori::clock::now_millis();
  return game;
}

void RunningGame::stop() {
  close_requested.store(true);
  // A flag of its own, apart from close_requested: an earlier request_close() or kill_tree() does
  // not keep stop() from starting its watchdog, but a second stop() does nothing more.
  if (stop_started.exchange(true)) return;
  if (!request_close()) {
    dori_core::launch::reset_vulkan_phase(profile_dir);
    process->terminate();
    return;
  }
  auto started = dori::thread::spawn_detached("", [dir = profile_dir, proc = process] {
    stop_watchdog(dir, proc, kStopWatchdog);
  });
  if (!started) dori_system::log::warn("Couldn't start the stop watchdog", started.error());
}

void RunningGame::kill_tree() {
  close_requested.store(true);
  dori_core::launch::reset_vulkan_phase(profile_dir);
  if (process->is_running() && process->pid() > 0) {
    // Must come before the game's own kill below, as orphaned children no longer lead back to its
    // pid.
    auto tree = proc_table::descendants(proc_table::snapshot(), process->pid());
    // Starts past the first entry, which is taken to be the game itself; process->kill() handles
    // that one with its check under the lock.
    for (auto it = tree.begin() + 1; it != tree.end(); ++it) {
      if (*it > 0) ::kill(*it, SIGKILL);
    }
  }
  process->kill();
}

void kill_tree_detached(const std::shared_ptr<RunningGame>& game) {
  // The captured pointer keeps the game alive until the thread is done, even if it leaves the list
  // meanwhile.
  auto started = dori::thread::spawn_detached("", [game] { game->kill_tree(); });
  if (started) return;
  dori_system::log::warn("Couldn't start the force stop off the interface", started.error());
  // Without a thread the kill still happens, but the caller waits for it.
  game->kill_tree();
}

// False means the request was not written; stop() then sends SIGTERM at once rather than after 15
// s.
bool RunningGame::request_close() {
  close_requested.store(true);
  // The running game may have put links in its folder: none is followed.
  return dori_core::folder_io::write_beneath(profile_dir, "dori/close-request", std::to_string(process->pid())).ok();
}

void RunningGame::stop_watchdog(std::filesystem::path profile_dir, std::shared_ptr<GameProcess> process,
                                dori::clock::Duration timeout) {
  if (process->wait_timeout(timeout)) return;
  dori_core::launch::reset_vulkan_phase(profile_dir);
  process->terminate();
}

std::vector<std::shared_ptr<RunningGame>> running_games() {
  RunningList& list = running_list();
  std::lock_guard lock(list.mutex);
  return list.games;
}

std::size_t is_running(const std::string& profile_id) {
  RunningList& list = running_list();
  std::lock_guard lock(list.mutex);
  return static_cast<std::size_t>(std::count_if(list.games.begin(), list.games.end(), [&](const auto& game) {
    // Gives a count, not a yes or no: two games of one profile give 2. A game whose profile has no
    // id is not counted.
    return game->profile.id && *game->profile.id == profile_id;
  }));
}

void add_running_game(std::shared_ptr<RunningGame> game) {
  {
    // The inner block frees the list before the listeners run, so one of them may call
    // running_games() without blocking on this mutex.
    RunningList& list = running_list();
    std::lock_guard lock(list.mutex);
    list.games.push_back(std::move(game));
  }
  notify_running_games_changed();
}

void remove_running_game(const std::string& entry_id) {
  {
    RunningList& list = running_list();
    std::lock_guard lock(list.mutex);
    std::erase_if(list.games, [&](const auto& game) { return game->id == entry_id; });
  }
  // Sent even when no entry had this id, so a listener cannot take the call as proof of a change.
  notify_running_games_changed();
}

ListenerId add_running_games_listener(std::function<void()> listener) {
  Listeners& all = listeners();
  std::lock_guard lock(all.mutex);
  const ListenerId id = all.next++;
  all.callbacks.emplace_back(id, std::move(listener));
  return id;
}

void remove_running_games_listener(ListenerId id) {
  Listeners& all = listeners();
  std::lock_guard lock(all.mutex);
  std::erase_if(all.callbacks, [&](const auto& entry) { return entry.first == id; });
}

// Listeners run with their list locked. Once remove_running_games_listener() has returned, that
// listener is neither running nor called again. In turn, a listener must not add or remove
// listeners, or add or remove running games, on this thread, since that would need the mutex
// already held.
void notify_running_games_changed() {
  Listeners& all = listeners();
  std::lock_guard lock(all.mutex);
  // A failing listener ends only its own call.
  for (const auto& entry : all.callbacks) dori::thread::guard(entry.second);
}

}  // namespace dori_system::game
