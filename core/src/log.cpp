#include "dori/core/log.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "dori/core/log_file.hpp"

namespace dori_core {
namespace {

LogSink& sink() {
  // Never destroyed: a line logged during static destruction still finds it.
  static auto* const s = new LogSink;
  return *s;
}

}  // namespace

void log_line(std::string_view level, std::string_view message) {
  std::string line = "[" + std::string(level) + "] " + std::string(message) + "\n";
  std::string console = line;
  sink().append(stderr, std::move(console), [&] { return std::move(line); });
}

void set_log_path(const std::filesystem::path& path) {
  sink().set_path(path);
}

}  // namespace dori_core
