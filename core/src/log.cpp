#include "dori/core/log.hpp"

#include <cstdio>
#include <string>

#include "dori/core/log_file.hpp"

namespace dori_core {
namespace {

LogSink& sink() {
  static LogSink s;
  return s;
}

}  // namespace

void log_line(std::string_view level, std::string_view message) {
  std::string line = "[" + std::string(level) + "] " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  sink().append([&] { return line; });
}

void set_log_path(const std::filesystem::path& path) {
  sink().set_path(path);
}

}  // namespace dori_core
