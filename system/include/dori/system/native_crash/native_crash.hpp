#pragma once
// Native crashes: the crash log this process writes when it dies of a fatal
// signal, and the start-up check that finds the previous run's crash log and
// switches a crash in a graphics library into safe graphics mode (software
// rendering, no 3-D) for this version.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_system::native_crash {

// {data folder}/logs/safe-graphics.txt: the marker of the safe graphics mode.
std::filesystem::path safe_graphics_path(const dori_core::Env& env);
// {data folder}/logs/reported-native-crashes.txt: crash logs already reported.
std::filesystem::path reported_list_path(const dori_core::Env& env);

// Texts that mark a crash log as this launcher's.
inline constexpr const char* kBundleId = "net.dori-client.launcher";
inline constexpr const char* kProductName = "Dori Client Launcher";
inline constexpr const char* kProgramName = "dado-divovu-launcher";

// Looks for the newest crash log of this launcher from the last 14 days that
// was not reported yet, remembers it as the previous crash, and turns safe
// graphics mode on when it names a known graphics library. Only regular files
// of this user count (never a link or a FIFO), and only their first 200,000
// bytes are read. True when safe graphics mode is on for this run (the
// property dori.no3d is then "true").
bool check_previous_run(const dori_core::Env& env);
// A crash log as the check found it.
struct CrashLog {
  std::filesystem::path path;
  // Its first 200,000 bytes, as they were read then.
  std::string head;
};
// Takes the crash log found at start-up, for the crash-report offer: later
// calls find none.
std::optional<CrashLog> previous_crash();

// Handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, on a stack of
// their own, that write "hs_err_pid{pid}.log" in `logs_dir` (a banner, the
// signal, and each frame with the library it lies in) using only
// async-signal-safe calls, then let the signal end the process.
dori::Status install_crash_log(const std::filesystem::path& logs_dir, std::string_view version);

}  // namespace dori_system::native_crash
