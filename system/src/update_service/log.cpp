#include "dori/system/update_service/log.hpp"

#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

#include "dori/clock.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/log.hpp"

namespace dori_system::update_service {

namespace fs = std::filesystem;

namespace {

std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

std::string local_time() {
  const std::time_t now = std::chrono::system_clock::to_time_t(dori::clock::wall_now());
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(text, n);
}

}  // namespace

void append_log(const fs::path& updates_dir, std::string_view message) {
  {
    std::lock_guard lock(log_mutex());
    std::error_code ec;
    fs::create_directories(updates_dir, ec);
    const fs::path file = updates_dir / "update.log";
    if (const auto size = fs::file_size(file, ec); !ec && size > kUpdateLogLimit) {
      fs::rename(file, updates_dir / "update.log.1", ec);
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << '[' << local_time() << "] " << message << '\n';
  }
  dori_system::log::info("Updater: " + std::string(message));
}

void log(const dori_core::Env& env, std::string_view message) {
  append_log(game_jars::updates_dir(env), message);
}

}  // namespace dori_system::update_service
