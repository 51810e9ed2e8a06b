/*
 * Looks for a crash log left by an earlier run and decides whether to start in safe graphics mode.
 * check_previous_run picks the newest fitting log, stores it for previous_crash and writes a
 * marker file if the log names a graphics library. It then reads the marker back, so the mode
 * lasts over later runs until the launcher's version changes. previous_crash hands the stored log
 * out once.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/system/log.hpp"
#include "dori/system/native_crash/native_crash.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/properties.hpp"
#include "dori/unique_fd.hpp"

namespace dori_system::native_crash {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMaxAgeMs = 1'209'600'000;  // 14 days
// Only this much of a log is read, so a name that appears further down has no effect.
constexpr std::size_t kSearchedBytes = 200'000;

// Tested in this order; the first one the crash log names wins.
constexpr std::array<const char*, 18> kGraphicsLibraries = {
    "libprism_es2", "libprism_sw", "libglass", "libGL",   "libEGL",      "libGLX",
    "libnvidia",    "nvidia_dri",  "iris_dri", "radeonsi_dri", "swrast_dri", "libgallium",
    "libvulkan",    "libgdk-3",    "libgtk-3", "nvoglv64",     "atio6axx",   "igxelp"};

// Carries the found log from check_previous_run to previous_crash; the mutex guards `crash`.
struct Slot {
  std::mutex mutex;
  std::optional<CrashLog> crash;
};

Slot& slot() {
  static Slot s;
  return s;
}

// 14 is the length of the prefix (10) plus the suffix (4), so at least one digit is required. For
// "hs_err_pid4321.log", 18 characters long, the part tested is "4321".
bool is_crash_log_name(std::string_view name) {
  if (name.size() <= 14 || !name.starts_with("hs_err_pid") || !name.ends_with(".log")) return false;
  const std::string_view digits = name.substr(10, name.size() - 14);
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

std::vector<std::string> reported_paths(const dori_core::Env& env) {
  std::vector<std::string> lines;
  auto text = dori_core::files::read_file(reported_list_path(env));
  if (!text) return lines;
  std::size_t start = 0;
  // `<=` also takes the piece after a final line break: "a\r\nb\n" gives "a", "b" and an empty
  // line, which matches no log's path.
  while (start <= text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The folders searched are shared with other programs, so a log counts only if its head has one of
// these marks. install_crash_log puts all three into the banner.
bool names_this_launcher(std::string_view head) {
  for (const char* mark : {kBundleId, kProductName, kProgramName}) {
    if (head.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

// Up to `limit` bytes from the start of an opened file.
std::optional<std::string> read_head(int fd, std::size_t limit) {
  std::string out(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    // A read may return less than asked for, so it repeats until the limit or the end of the file;
    // a shorter file gives a shorter text.
    const ssize_t n = ::read(fd, out.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

std::vector<fs::path> search_folders(const dori_core::Env& env) {
  std::vector<fs::path> folders;
  const char* home = std::getenv("HOME");
  folders.emplace_back(home ? home : "");
  std::error_code ec;
  // A folder that can't be determined is added as an empty path, since `ec` isn't looked at.
  folders.push_back(fs::current_path(ec));
  folders.push_back(fs::temp_directory_path(ec));
  folders.push_back(dori_core::files::data_dir(env) / "logs");
  return folders;
}

// The shared temporary folder is searched too: only regular files of this
// user count, opened without following a link and without waiting on a FIFO.
std::optional<CrashLog> newest_crash_log(const dori_core::Env& env) {
  const std::int64_t now = dori::clock::now_millis();
  const auto reported = reported_paths(env);
  std::optional<CrashLog> chosen;
  std::int64_t chosen_time = 0;
  dori_core::files::DirEntries entries(search_folders(env));
  while (auto entry = entries.next()) {
    if (!is_crash_log_name(entry->file_name)) continue;
    std::error_code ec;
    fs::path path = fs::absolute(entry->path(), ec);
    if (ec) path = entry->path();
    const dori::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    // Checks the opened descriptor, not the path, so the file tested is the one read below even if
    // the name is replaced meanwhile.
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const auto modified = platform::modified_millis(st);
    if (!modified || *modified < now - kMaxAgeMs) continue;
    // The comparison is by exact text, so the list has to hold absolute paths in the form built
    // above.
    if (std::find(reported.begin(), reported.end(), path.string()) != reported.end()) continue;
    // On equal times the log found first stays. Standing before the read, this also spares reading
    // logs that can't win.
    if (chosen && *modified <= chosen_time) continue;
    auto head = read_head(file.get(), kSearchedBytes);
    if (!head || !names_this_launcher(*head)) continue;
    chosen = CrashLog{std::move(path), std::move(*head)};
    chosen_time = *modified;
  }
  return chosen;
}

}  // namespace

std::optional<CrashLog> previous_crash() {
  std::lock_guard lock(slot().mutex);
  // Empties the slot, so a second call returns nothing until another check finds a log.
  return std::exchange(slot().crash, std::nullopt);
}

bool check_previous_run(const dori_core::Env& env) {
  const auto crash = newest_crash_log(env);
  {
    std::lock_guard lock(slot().mutex);
    // Also stores an empty result, which clears a log left from an earlier check. It is a copy
    // because `crash` is still used below.
    slot().crash = crash;
  }
  const fs::path marker = safe_graphics_path(env);
  if (crash) {
    log::info("Found a native crash log from a previous run: " + crash->path.string());
    for (const char* library : kGraphicsLibraries) {
      // Position in the list decides, not position in the log: a head naming both libgtk-3 and
      // libnvidia gives libnvidia.
      if (crash->head.find(library) == std::string::npos) continue;
      (void)dori_core::files::create_dirs(marker.parent_path());
      (void)dori_core::files::write_atomic(marker, env.launcher_version + " " + library);
      log::info(std::string("The crash was in ") + library + " - starting in safe graphics mode (software rendering, no 3D)");
      break;
    }
  }
  // Read from disk even when no crash was found now, because a marker from an earlier run keeps
  // the mode on.
  auto text = dori_core::files::read_file(marker);
  if (!text) return false;
  // The space ends the version: without it, launcher 1.2 would accept a marker written by 1.2.1. A
  // marker of another version is removed, which gives the new launcher a normal start.
  if (!text->starts_with(env.launcher_version + " ")) {
    std::error_code ec;
    fs::remove(marker, ec);
    return false;
  }
  properties::set("dori.no3d", "true");
  const std::string_view shown = dori_core::files::trim_java(*text);
  log::info("Safe graphics mode is on (" + std::string(shown) + ")");
  return true;
}

}  // namespace dori_system::native_crash
