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
// error file up to 200,000, a log with its last 3000 lines within its last
// 4 MiB.
inline constexpr std::size_t kCrashReportChars = 400'000;
inline constexpr std::size_t kFatalErrorChars = 200'000;
inline constexpr std::size_t kTailLines = 3000;
inline constexpr std::uint64_t kMostTailBytes = 4 * 1024 * 1024;
// Crash files may be this much older than the run's start.
inline constexpr std::int64_t kCrashSlackMs = 2000;

// The crash files are the game's: each is read below the opened folder `dir`
// (`name` a path below it) only when it is a regular file reached without a
// link, and never waited for.

// The first `max_chars` characters of the file (invalid UTF-8 replaced);
// reads at most 4 x `max_chars` bytes. Nothing when it cannot be read.
std::optional<std::string> read_head(int dir, const std::filesystem::path& name, std::size_t max_chars);

// The file's last 3000 lines joined with "\n" (a "\r" before a line feed
// dropped, no empty last line after a final line feed), read from its last
// 4 MiB at most (a line cut there starts at its next line). Nothing when it
// cannot be read.
std::optional<std::string> tail_lines(int dir, const std::filesystem::path& name);

// The newest "*.txt" file in the profile's crash-reports folder modified at
// most 2 s before the start; among equal times the one listed last. Neither
// the folder nor the file may be a link.
std::optional<std::filesystem::path> newest_crash_report(const std::filesystem::path& data_dir,
                                                         const dori_core::instance::Instance& profile,
                                                         std::int64_t started_at_ms);

struct CrashTexts {
  std::optional<std::string> crash_text;  // the crash report, else a JVM fatal error file
  std::optional<std::string> log_tail;    // logs/latest.log when written since the start, else the console log
};

// The crash texts of a run: nothing outside the profile folder is read, the
// output log `console_log` only beneath the profile (or its own folder's
// parent when it lies elsewhere).
CrashTexts gather_crash_texts(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile,
                              std::int64_t started_at_ms, const std::optional<std::filesystem::path>& console_log);

// Adds the report's file name to its folder's ".dori-handled" (once): only
// when the folder is no link, reading the marker only when it is a regular
// file of at most 256 KiB, and replacing it, never writing through it.
// Never fails; reads and writes files, so never on the UI thread.
void mark_handled(const std::optional<std::filesystem::path>& crash_report);

// Every ".jar" name of the folder in byte order; empty when it cannot be
// listed or is a link (the folder is the game's).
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
// resource packs and shader packs and of its options.txt time; no link is
// followed (a link's own time counts).
std::uint64_t profile_fingerprint(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile);

}  // namespace dori_launcher::screens::crash_report
