#pragma once
// Play-time totals in config/playtime.json.

#include <cstdint>
#include <filesystem>
#include <string>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::settings {

struct PlayTime {
  // Keyed by profile id, in file order; new keys go to the end.
  nlohmann::ordered_map<std::string, std::int64_t> millis_by_profile;
  nlohmann::ordered_map<std::string, std::int32_t> sessions_by_profile;
  std::int64_t longest_session_millis = 0;
  std::int64_t first_recorded_epoch_millis = 0;
  // Every other top-level key of the file, in file order.
  Json extra = Json::object();

  // {data}/config/playtime.json; hold a PathLock on it across load and save.
  static std::filesystem::path path(const std::filesystem::path& data_dir);
  // Never fails: a missing or unusable file gives the empty record.
  static PlayTime load(const std::filesystem::path& data_dir);
  // Writes the file; an unusable old file is moved aside first.
  static dori::Status save(const std::filesystem::path& data_dir, const PlayTime& record);
  // Adds one finished session of `session_ms` to the profile's totals: load,
  // update and save under the file's lock.
  static dori::Status record_session(const std::filesystem::path& data_dir, const std::string& profile_id,
                                     std::int64_t session_ms);

  // Adds one session to the totals (sums saturate); a first record starts
  // at `began_millis`.
  void add_session(const std::string& profile_id, std::int64_t session_ms, std::int64_t began_millis);
};

}  // namespace dori_core::settings
