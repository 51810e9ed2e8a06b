#pragma once
// The application's log lines, written through the system writer.

#include <string_view>

namespace dori {
struct Error;
}

namespace dori_launcher {

// "[INFO] {message}", console copy on standard output.
void log_info(std::string_view message);
// "[WARN] {context}: {failure}" with the failure's whole chain, console copy
// on standard error.
void log_warn(std::string_view context, const dori::Error& failure);
void log_warn(std::string_view context, std::string_view failure);

}  // namespace dori_launcher
