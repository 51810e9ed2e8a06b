#pragma once
// The crash-log rule table: a crash report and a game log read against the
// built-in rules, giving issues, the failure signature and the one-line
// cause.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/doctor/diagnosis.hpp"

namespace dori_doctor {
struct Context;
struct Inventory;
}  // namespace dori_doctor

namespace dori_doctor::crash_analyzer {

struct Analysis {
  std::vector<diagnosis::Issue> issues;  // in rule order
  std::optional<std::string> signature;
  std::optional<std::string> cause;
};

// Never fails; a missing or blank crash text gives an empty analysis.
Analysis analyze(const Context& context, const Inventory& inventory, const std::optional<std::string>& crash_report,
                 const std::optional<std::string>& game_log);

// The lines of a text without the WARN, INFO, DEBUG and TRACE log lines and
// their stack traces, each followed by "\n".
std::string error_lines(std::string_view text);

// A crash report or game log as the analysis reads it: the whole file up to
// `limit` bytes, else its last `limit` bytes from the first line start in
// them, read in bounded slices; invalid UTF-8 replaced. Nothing when the
// path is not a readable regular file.
inline constexpr std::uint64_t kCrashTextLimit = 2 * 1024 * 1024;
std::optional<std::string> read_crash_text(const std::filesystem::path& path, std::uint64_t limit = kCrashTextLimit);

}  // namespace dori_doctor::crash_analyzer
