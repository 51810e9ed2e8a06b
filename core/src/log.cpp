#include "dori/core/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "dori/core/log_file.hpp"

namespace dori_core {
namespace {

struct Sink {
  std::mutex mutex;
  std::optional<std::filesystem::path> path;
};

Sink& sink() {
  static Sink s;
  return s;
}

}  // namespace

void log_line(std::string_view level, std::string_view message) {
  std::string line = "[" + std::string(level) + "] " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  if (s.path) append_log_file(*s.path, line);
}

void set_log_path(const std::filesystem::path& path) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  s.path = path;
}

}  // namespace dori_core
