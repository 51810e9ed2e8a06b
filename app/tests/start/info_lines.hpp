#pragma once
// The INFO lines of a launcher log file, without their time and level.

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/log_file.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::testing {

inline std::vector<std::string> info_lines(const std::filesystem::path& file) {
  dori_core::flush_log();  // lines still on their way are written
  std::vector<std::string> out;
  if (!std::filesystem::exists(file)) return out;
  const std::string all = dori::testsupport::read_file(file);
  for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = all.substr(start, end - start);
    if (const auto at = line.find("[INFO] "); at != std::string::npos) out.push_back(line.substr(at + 7));
  }
  return out;
}

}  // namespace dori_launcher::testing
