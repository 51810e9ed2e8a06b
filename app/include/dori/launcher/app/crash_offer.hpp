#pragma once
// The offer to report the previous run's native crash.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/result.hpp"
#include "dori/system/native_crash/native_crash.hpp"

namespace dori_launcher::app {

inline constexpr std::size_t kCrashExcerptChars = 60'000;
inline constexpr std::size_t kPreviousLogLines = 300;

// The first `chars` characters of UTF-8 text; a character is never cut.
std::string_view first_chars(std::string_view text, std::size_t chars);
// The last `lines` lines of the text (a final "\n" ends the last line),
// joined with "\n".
std::string last_lines(std::string_view text, std::size_t lines);

// Records the crash log as offered in logs/reported-native-crashes.txt, then
// gathers the report's details: "area", "hs_err" (the start of what the
// check read, redacted; the file is not read again), "file" and, when
// logs/launcher.log.1 reads, "previousLog" (its last lines, redacted).
// Blocks on the disk.
dori::Result<dori_core::Json> crash_report_details(const dori_core::Env& env,
                                                   const dori_system::native_crash::CrashLog& crash);

// Takes the previous run's crash, if any, gathers its details on a
// background task and opens the bug report with them; a failure is logged
// and shows nothing.
void offer_previous_crash(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
