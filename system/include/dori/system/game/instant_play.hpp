#pragma once
// Instant play: at most one game started ahead of Play with its window
// hidden (the waiting game), for the profile most likely played next, and
// handed over when Play is pressed for that profile.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/game_command.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/result.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game/start.hpp"

namespace dori_system::game {

// The account data a game is started with.
struct PlaySession {
  std::string access_token;  // empty when the account has none
  std::string uuid;
  std::string user_name;
  bool token_expiring = false;  // the token expires within 6 hours

  // `expires_at`: the token's expiry in epoch milliseconds.
  static PlaySession make(std::string access_token, std::string uuid, std::string user_name,
                          std::int64_t expires_at);
  dori_core::launch::GameSession game_session() const;
};

// Memory of the machine in MB.
struct MemoryMb {
  std::uint64_t total = 0;
  std::uint64_t free = 0;
};

// MemTotal and MemAvailable of /proc/meminfo text; nothing when a figure is
// missing or the total is below 1 MiB.
std::optional<MemoryMb> parse_meminfo(std::string_view text);
// Fresh figures from /proc/meminfo.
std::optional<MemoryMb> read_memory();

// JSON equality by kind: numbers are equal only as the same number kind,
// objects compare as sets of keys.
bool json_equal(const dori_core::Json& a, const dori_core::Json& b);

// The options stamp of a waiting game, shared by every copy of its record.
class SharedStamp {
 public:
  explicit SharedStamp(std::string stamp) : stamp_(std::move(stamp)) {}
  std::string get() const;
  void set(std::string stamp);

 private:
  mutable std::mutex mutex_;
  std::string stamp_;
};

// The game started hidden ahead of Play. Copies share the process handle
// and the options stamp.
struct WaitingGame {
  dori_core::instance::Instance profile;  // as it was at the start
  PlaySession session;
  std::filesystem::path log_path;
  std::string launch_tag;
  std::filesystem::path park_signal;
  std::string fingerprint;
  std::shared_ptr<GameProcess> process;
  std::shared_ptr<SharedStamp> options_stamp;
  std::int64_t started_at = 0;  // epoch milliseconds

  // The profile record equals the snapshot in every field.
  bool matches(const dori_core::instance::Instance& current) const;
  // SIGTERM, SIGKILL after 3 s, then the park-signal file is deleted. Never
  // fails.
  void stop() const;
};

// The launcher's one instant-play service, shared by reference counting.
class InstantPlay : public std::enable_shared_from_this<InstantPlay> {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Starts the profile's game hidden; a failure is one sentence.
  using HiddenStart = std::function<dori::Result<Launched>(const dori_core::instance::Instance&, const PlaySession&)>;
  using MemoryReader = std::function<std::optional<MemoryMb>()>;
  // The signed-in account's session, nothing when nobody is signed in.
  using SessionSource = std::function<std::optional<PlaySession>()>;
  using OrdinaryStart = std::function<dori::Result<Launched>()>;

  // Empty callables: the game start with the waiting-game flag, and
  // /proc/meminfo.
  static std::shared_ptr<InstantPlay> create(dori_core::Env env, HiddenStart hidden_start = {},
                                             MemoryReader memory = {});

  // The process-wide service that the release paths reach (profile
  // deletion, the signal watcher, exit); nullptr before start-up made one.
  static void install(std::shared_ptr<InstantPlay> service);
  static std::shared_ptr<InstantPlay> current();
  static bool has_instance();

  // Only through `create`.
  InstantPlay(Key, dori_core::Env env, HiddenStart hidden_start, MemoryReader memory);
  InstantPlay(const InstantPlay&) = delete;
  InstantPlay& operator=(const InstantPlay&) = delete;

  // The settings allow it and the property dori.noInstantPlay is not "true".
  static bool enabled(const std::filesystem::path& data_dir);
  // The profile of the newest quick-launch record.
  static std::optional<dori_core::instance::Instance> likely_profile(const std::filesystem::path& data_dir);
  // Why this profile cannot have a waiting game.
  std::optional<std::string> profile_blocker(const dori_core::instance::Instance& profile) const;

  // Decides and, when allowed, starts the waiting game. Reasons not to
  // start are logged once per change and are no failure.
  dori::Status try_start(const PlaySession& session);
  // Body of the thread "instant-play-park".
  void start_after(dori::clock::Duration delay, const PlaySession& session);

  std::string setup_fingerprint(const dori_core::instance::Instance& profile) const;
  static std::string options_stamp(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile);
  // Fingerprint and options stamp still fit; may update the shared stamp.
  bool is_current_for(const WaitingGame& game, const dori_core::instance::Instance& profile) const;

  // Stops the waiting game when it is this profile's (the profile is about
  // to change).
  void release_for(const std::string& profile_id);
  // Stops whatever waiting game there is, without a log line.
  void release();

  // Starts the upkeep thread "instant-play-watch-settings" once per service;
  // false when it was started before or could not be started.
  bool start_upkeep(SessionSource sessions);
  // One upkeep round, after its sleep.
  void upkeep_round(const std::optional<PlaySession>& session);

  // The settings page switched instant play on: starts "instant-play-park",
  // which asks `sessions` who is signed in (the accounts file may be retried
  // for half a second) and, when somebody is and instant play is enabled,
  // starts the waiting game 1 s later.
  void switched_on(SessionSource sessions);

  // Play's start: hands the waiting game over when it fits, otherwise runs
  // `ordinary`.
  dori::Result<Launched> hand_over(const dori_core::instance::Instance& profile, const PlaySession& session,
                                   dori_core::launch::Listener& listener, const std::optional<std::string>& server,
                                   const OrdinaryStart& ordinary);

  // A copy of the waiting game, if any.
  std::optional<WaitingGame> waiting() const;
  // Puts a waiting game in the slot; returns the one it replaces.
  std::optional<WaitingGame> set_waiting(WaitingGame game);
  // When the last waiting game ended by itself (0: never).
  std::int64_t ended_at() const;

 private:
  dori::Status start_hidden(const dori_core::instance::Instance& profile, const PlaySession& session,
                            std::uint64_t play_count_seen);
  void watch(std::string launch_tag, std::shared_ptr<GameProcess> process);
  std::optional<std::string> general_blocker(const PlaySession& session);
  bool counts_as_starting(std::int64_t now) const;  // lock held
  void log_reason(const std::string& reason, const std::string& line);

  const dori_core::Env env_;
  const HiddenStart hidden_start_;
  const MemoryReader memory_;

  mutable std::mutex mutex_;
  std::optional<WaitingGame> waiting_;
  std::optional<std::string> last_reason_;
  std::int64_t ended_at_ = 0;
  std::int64_t start_grace_end_ = 0;
  std::uint64_t play_count_ = 0;
  std::int64_t next_attempt_ = 0;
  std::uint32_t starts_running_ = 0;
  std::uint32_t mismatch_rounds_ = 0;
  bool starting_ = false;

  std::atomic<bool> upkeep_started_{false};
};

}  // namespace dori_system::game
