#pragma once
// Points the core log writer at a temporary file for one test and reads the
// lines back.

#include <string>
#include <vector>

#include "dori/core/log.hpp"
#include "dori/core/log_file.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori::testsupport {

class LogCapture {
 public:
  LogCapture() { dori_core::set_log_path(dir_ / "launcher.log"); }
  ~LogCapture() { dori_core::set_log_path({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    dori_core::flush_log();
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir_ / "launcher.log")) return out;
    std::string text = read_file(dir_ / "launcher.log");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    return out;
  }
  bool has(const std::string& line) const {
    for (const auto& l : lines())
      if (l == line) return true;
    return false;
  }
  // Lines that start with `prefix`.
  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& l : lines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  TempDir dir_;
};

}  // namespace dori::testsupport
