#pragma once
// The update log, {data folder}/updates/update.log: every step of the
// self-update, echoed to the launcher log. Best effort: failures are never
// reported to the caller.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dori_core {
struct Env;
}

namespace dori_system::update_service {

inline constexpr std::uintmax_t kUpdateLogLimit = 524'288;

// Echoes "Updater: {message}" to the launcher log, then appends
// "[{time stamp}] {message}" to update.log in `updates_dir`, which is moved to
// update.log.1 first when it is above 512 KiB.
void append_log(const std::filesystem::path& updates_dir, std::string_view message);
// append_log in the env's updates folder.
void log(const dori_core::Env& env, std::string_view message);

// {data folder}/updates
std::filesystem::path updates_dir(const dori_core::Env& env);
// {data folder}/updates/update.log
std::filesystem::path update_log_path(const dori_core::Env& env);

// The update log's local time stamp: 2025-01-31T14:05, with ":SS" added when
// the second is not 0.
std::string time_stamp(std::int64_t epoch_millis);

}  // namespace dori_system::update_service
