#pragma once
// The core log writer: "[LEVEL] message" to standard error and, once the
// start-up sequence set its path, appended to the launcher log.

#include <filesystem>
#include <string_view>

namespace dori_core {

void log_line(std::string_view level, std::string_view message);

inline void log_info(std::string_view message) { log_line("INFO", message); }
inline void log_warn(std::string_view message) { log_line("WARN", message); }

// Sets the file the core writer appends to (done once by start-up).
void set_log_path(const std::filesystem::path& path);

}  // namespace dori_core
