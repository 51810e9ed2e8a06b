/*
 * Keeps play time totals per profile in one JSON record. record_session is the whole cycle: it
 * locks the file's path, loads the record, adds the session and saves. load and save take no path
 * lock here, so a caller that combines them needs its own.
 */
#include "dori/core/settings/playtime.hpp"

#include <algorithm>
#include <limits>

#include "dori/clock.hpp"
#include "dori/saturating.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::settings {
namespace {

namespace fs = std::filesystem;

fs::path playtime_path(const fs::path& data_dir) { return PlayTime::path(data_dir); }

template <class Int>
bool read_totals(const Json& v, nlohmann::ordered_map<std::string, Int>& out) {
  if (!v.is_object()) return false;
  // One value that doesn't read fails the whole record rather than just its entry, because
  // read_playtime passes the failure on.
  for (auto it = v.begin(); it != v.end(); ++it) {
    Int n = 0;
    if (!record_io::read_field(it.value(), n)) return false;
    out[it.key()] = n;
  }
  return true;
}

template <class Int>
Json totals_json(const nlohmann::ordered_map<std::string, Int>& totals) {
  Json out = Json::object();
  for (const auto& [key, value] : totals) out[key] = value;
  return out;
}

bool read_playtime(const Json& v, PlayTime& out) {
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    bool ok = true;
    if (key == "millisByProfile") ok = read_totals(it.value(), out.millis_by_profile);
    else if (key == "sessionsByProfile") ok = read_totals(it.value(), out.sessions_by_profile);
    else if (key == "longestSessionMillis") ok = record_io::read_field(it.value(), out.longest_session_millis);
    else if (key == "firstRecordedEpochMillis") ok = record_io::read_field(it.value(), out.first_recorded_epoch_millis);
    else out.extra[key] = it.value();
    if (!ok) return false;
  }
  return true;
}

Json playtime_json(const PlayTime& record) {
  Json out = Json::object();
  out["millisByProfile"] = totals_json(record.millis_by_profile);
  out["sessionsByProfile"] = totals_json(record.sessions_by_profile);
  out["longestSessionMillis"] = record.longest_session_millis;
  out["firstRecordedEpochMillis"] = record.first_recorded_epoch_millis;
  for (auto it = record.extra.begin(); it != record.extra.end(); ++it) {
    // The named fields win: an extra entry can't overwrite a total written above.
    if (!out.contains(it.key())) out[it.key()] = it.value();
  }
  return out;
}

using dori::saturating_add;

}  // namespace

fs::path PlayTime::path(const fs::path& data_dir) { return data_dir / "config" / "playtime.json"; }

void PlayTime::add_session(const std::string& profile_id, std::int64_t session_ms, std::int64_t began_millis) {
  // A new profile starts from zero, since operator[] creates the entry. The sums stop at the
  // type's limit instead of overflowing.
  auto& millis = millis_by_profile[profile_id];
  millis = saturating_add(millis, session_ms);
  auto& sessions = sessions_by_profile[profile_id];
  sessions = saturating_add(sessions, std::int32_t{1});
  longest_session_millis = std::max(longest_session_millis, session_ms);
  // Zero means nothing has been recorded yet, so only the first session with a nonzero start sets
  // this.
  if (first_recorded_epoch_millis == 0) first_recorded_epoch_millis = began_millis;
}

PlayTime PlayTime::load(const fs::path& data_dir) {
  return record_io::load_record<PlayTime>(playtime_path(data_dir), read_playtime).value_or(PlayTime{});
}

dori::Status PlayTime::save(const fs::path& data_dir, const PlayTime& record) {
  return record_io::save_record<PlayTime>(playtime_path(data_dir), playtime_json(record), 0666, read_playtime);
}

dori::Status PlayTime::record_session(const fs::path& data_dir, const std::string& profile_id,
                                      std::int64_t session_ms) {
  // Held from load to save; otherwise two sessions ending together could both read the same
  // totals, and the later save would lose the other's time.
  files::PathLock lock(playtime_path(data_dir));
  PlayTime record = load(data_dir);
  // The start is worked out backwards from the end: at 10,000 ms, a session of 4,000 ms began at
  // 6,000.
  record.add_session(profile_id, session_ms, saturating_add(dori::clock::now_millis(), -session_ms));
  return save(data_dir, record);
}

}  // namespace dori_core::settings
