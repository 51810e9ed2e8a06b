#pragma once
// The update log, {data folder}/updates/update.log: one line per step of the
// updater's downloads. Best effort: failures are never reported.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace dori_core {
struct Env;
}

namespace dori_system::update_service {

inline constexpr std::uintmax_t kUpdateLogLimit = 524'288;

// Appends "[{local time}] {message}" to update.log in `updates_dir` (moved
// to update.log.1 once above 512 KiB) and echoes "Updater: {message}" to the
// launcher log.
void append_log(const std::filesystem::path& updates_dir, std::string_view message);
// append_log in the env's updates folder.
void log(const dori_core::Env& env, std::string_view message);

}  // namespace dori_system::update_service
