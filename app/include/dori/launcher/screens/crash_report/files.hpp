#pragma once
// The crash texts of a game run (the crash report, a JVM fatal error file
// and the end of the game log), the marker of crash reports already handled,
// the re-check action a doctor panel diagnoses its profile with, and the
// fingerprint that tells whether a profile's files changed. The file routines
// touch no UI state and run on any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/result.hpp"

namespace dori_doctor {
struct Context;
}

namespace dori_launcher::screens::crash_report {

// A crash report counts up to its first 400,000 characters, a JVM fatal
// error file up to 200,000, a log with its last 3000 lines.
inline constexpr std::size_t kCrashReportChars = 400'000;
inline constexpr std::size_t kFatalErrorChars = 200'000;
inline constexpr std::size_t kTailLines = 3000;
// Crash files may be this much older than the run's start.
inline constexpr std::int64_t kCrashSlackMs = 2000;

// The file's modification time in milliseconds since 1970; 0 when it cannot
// be read or lies before 1970.
std::int64_t modified_millis(const std::filesystem::path& path);

// The first `max_chars` characters of the file (invalid UTF-8 replaced);
// reads at most 4 x `max_chars` bytes. Nothing when it cannot be read.
std::optional<std::string> read_head(const std::filesystem::path& path, std::size_t max_chars);

// The file's last 3000 lines joined with "\n" (a "\r" before a line feed
// dropped, no empty last line after a final line feed), read backwards from
// the end only as far as they reach. Nothing when it cannot be read.
std::optional<std::string> tail_lines(const std::filesystem::path& path);

// The newest "*.txt" in the profile's crash-reports folder modified at most
// 2 s before the start; among equal times the one listed last.
std::optional<std::filesystem::path> newest_crash_report(const std::filesystem::path& data_dir,
                                                         const dori_core::instance::Instance& profile,
                                                         std::int64_t started_at_ms);

struct CrashTexts {
  std::optional<std::string> crash_text;  // the crash report, else a JVM fatal error file
  std::optional<std::string> log_tail;    // logs/latest.log when written since the start, else the console log
};

CrashTexts gather_crash_texts(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile,
                              std::int64_t started_at_ms, const std::optional<std::filesystem::path>& console_log);

// Adds the report's file name to its folder's ".dori-handled" (once).
// Never fails.
void mark_handled(const std::optional<std::filesystem::path>& crash_report);

// Walks the listing on to the next entry whose name ends in ".jar" and gives
// that name; entries that fail are skipped; nothing at the end.
std::optional<std::string> next_jar_name(std::filesystem::directory_iterator& listing);
// Every ".jar" name of the folder in byte order; empty when it cannot be
// listed.
std::vector<std::string> jar_names(const std::filesystem::path& folder);

// Diagnoses one profile anew on each call; shared across threads.
using Checked = dori::Result<dori_doctor::diagnosis::Diagnosis>;
using RecheckAction = std::shared_ptr<const std::function<Checked()>>;

// The doctor for the screens: the launcher's (crash text redacted) unless
// tests put another in.
std::function<dori_doctor::Context(const dori_core::Env&)>& doctor_factory();
dori_doctor::Context doctor_context(const dori_core::Env& env);

// The re-check action of the profile as it is now (the record is copied and
// not read again; its files are, at every call).
RecheckAction recheck_action(const dori_core::instance::Instance& profile);

// A 64-bit fingerprint of the names and times of the profile's mods,
// resource packs and shader packs and of its options.txt time.
std::uint64_t profile_fingerprint(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile);

}  // namespace dori_launcher::screens::crash_report
