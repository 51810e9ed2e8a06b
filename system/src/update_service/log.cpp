/*
 * Sends updater messages to the general log and then, as time-stamped lines, to update.log in the
 * updates folder. log finds that folder from the Env and hands over to append_log, which holds one
 * mutex from the size check to the append so that threads of this process can't rotate the file
 * under each other.
 */
#include "dori/system/update_service/log.hpp"

#include <ctime>
#include <mutex>
#include <string>
#include <system_error>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log_file.hpp"
#include "dori/system/log.hpp"

namespace dori_system::update_service {

namespace fs = std::filesystem;

namespace {

std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// Local time without seconds on a full minute: 12:30:00 ends in "T12:30", 12:30:05 in "T12:30:05".
std::string time_stamp(std::int64_t epoch_millis) {
  const std::time_t seconds = static_cast<std::time_t>(epoch_millis / 1000);
  std::tm tm{};
  if (::localtime_r(&seconds, &tm) == nullptr) tm = std::tm{};
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, tm.tm_sec == 0 ? "%Y-%m-%dT%H:%M" : "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(text, n);
}

void append_log(const fs::path& updates_dir, std::string_view message) {
  std::lock_guard lock(log_mutex());
  dori_system::log::info("Updater: " + std::string(message));
  std::error_code ec;
  fs::create_directories(updates_dir, ec);
  if (ec) return;
  const fs::path file = updates_dir / "update.log";
  // A file that doesn't exist yet sets ec, which skips the rotation and goes on to the append.
  if (const auto size = fs::file_size(file, ec); !ec && size > kUpdateLogLimit) {
    fs::rename(file, updates_dir / "update.log.1", ec);
    if (ec) return;
  }
  std::string line = "[" + time_stamp(dori::clock::now_millis()) + "] ";
  line += message;
  line += '\n';
  dori_core::append_log_file(file, line);
}

void log(const dori_core::Env& env, std::string_view message) { append_log(updates_dir(env), message); }

fs::path updates_dir(const dori_core::Env& env) { return dori_core::files::data_dir(env) / "updates"; }

fs::path update_log_path(const dori_core::Env& env) { return updates_dir(env) / "update.log"; }

}  // namespace dori_system::update_service
