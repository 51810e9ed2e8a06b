#include "dori/system/game/playtime.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/settings/playtime.hpp"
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

// Sessions whose save failed, by data folder; each folder's list guarded by
// its file's lock, the map by its own.
std::map<fs::path, std::vector<Session>>& unsaved() {
  static std::map<fs::path, std::vector<Session>> sessions;
  return sessions;
}
std::mutex& unsaved_mutex() {
  static std::mutex mutex;
  return mutex;
}

void save_session(const fs::path& data_dir, const std::string& profile_id, std::int64_t length) {
  dori_core::files::PathLock lock(PlayTime::path(data_dir));
  PlayTime record = PlayTime::load(data_dir);
  const std::int64_t now = dori::clock::now_millis();
  std::vector<Session>& pending = [&]() -> std::vector<Session>& {
    const std::lock_guard map_lock(unsaved_mutex());
    return unsaved()[data_dir];  // a map's element stays where it is
  }();
  // `length` is at most `now`, so the start cannot overflow.
  if (length >= kShortestSessionMillis) pending.push_back({profile_id, length, now - length});
  if (pending.empty()) return;
  for (const Session& session : pending) record.add_session(session.profile_id, session.length, session.began);
  if (auto saved = PlayTime::save(data_dir, record); !saved) {
    dori_system::log::warn("[play] Couldn't save the play time (kept for the next save)", saved.error());
    return;
  }
  pending.clear();
}

}  // namespace

void record_playtime(const std::string& profile_id, const std::shared_ptr<RunningGame>& game,
                     const dori_core::Env& env, const std::shared_ptr<Service>& service) {
  game->process->wait();
  const std::int64_t length = std::max<std::int64_t>(0, dori::clock::now_millis() - game->started_at);
  save_session(env.data_dir, profile_id, length);
  if (service) service->game_ended();
  remove_running_game(game->id);
}

}  // namespace dori_system::game
