/*
 * Waits for a game to end and adds its session to the play time kept in the data folder.
 * record_playtime measures the length, and save_session merges it into the stored record. Sessions
 * whose save failed stay in memory per data folder and are merged again at the next save for that
 * folder.
 */
#include "dori/system/game_playtime.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files.hpp"
#include "dori/core/playtime.hpp"
#include "dori/system/log.hpp"

namespace dori_system::game {
namespace {

namespace fs = std::filesystem;
using dori_core::settings::PlayTime;

struct Session {
  std::string profile_id;
  std::int64_t length = 0;
  std::int64_t began = 0;  // epoch milliseconds
};

// Sessions whose save failed, by data folder; guarded by the file's lock.
std::map<fs::path, std::vector<Session>>& unsaved() {
  static std::map<fs::path, std::vector<Session>> sessions;
  return sessions;
}

// An overflow needs both operands to have the same sign, so the sign of `b` tells which limit was
// passed. For std::int32_t, 2147483647 + 1 stays 2147483647.
template <class Int>
Int saturating_add(Int a, Int b) {
  Int sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
  return sum;
}

void add(PlayTime& record, const Session& session) {
  auto& millis = record.millis_by_profile[session.profile_id];
  millis = saturating_add(millis, session.length);
  auto& count = record.sessions_by_profile[session.profile_id];
  count = saturating_add(count, std::int32_t{1});
  record.longest_session_millis = std::max(record.longest_session_millis, session.length);
  // Zero means that no session has been recorded yet; a start time once set is kept.
  if (record.first_recorded_epoch_millis == 0) record.first_recorded_epoch_millis = session.began;
}

void save_session(const fs::path& data_dir, const std::string& profile_id, std::int64_t length) {
  // Held until return, since loading, adding and saving must be one step or a parallel save could
  // lose a session.
  dori_core::files::PathLock lock(data_dir / "config" / "playtime.json");
  PlayTime record = PlayTime::load(data_dir);
  const std::int64_t now = dori::clock::now_millis();
  auto& pending = unsaved()[data_dir];
  // The start is derived from the end: a length of 60,000 at time 1,000,000 gives 940,000. A
  // session that is too short isn't queued, but earlier unsaved ones still get their retry below.
  if (length >= kShortestSessionMillis) pending.push_back({profile_id, length, saturating_add(now, -length)});
  if (pending.empty()) return;
  for (const Session& session : pending) add(record, session);
  if (auto saved = PlayTime::save(data_dir, record); !saved) {
    dori_system::log::warn("[play] Couldn't save the play time (kept for the next save)", saved.error());
    // `pending` stays filled. Nothing is counted twice, because the next call loads the record
    // afresh.
    return;
  }
  pending.clear();
}

}  // namespace

void record_playtime(const std::string& profile_id, const std::shared_ptr<RunningGame>& game,
                     const dori_core::Env& env, const std::shared_ptr<Service>& service) {
  game->process->wait();
  // Wall-clock time may be set back while the game runs, so a negative length becomes zero.
  const std::int64_t length = std::max<std::int64_t>(0, dori::clock::now_millis() - game->started_at);
  save_session(env.data_dir, profile_id, length);
  if (service) service->game_ended();
  remove_running_game(game->id);
}

}  // namespace dori_system::game
