/*
 * Collects what a crashed game run left in its profile folder: the crash report or fatal error
 * file, the end of the log, and a fingerprint for comparing the profile at two times. The run's
 * start time decides which files count, with some slack for the crash files. Folders are opened
 * first and their files reached by name from there, so listing, stat and read work on the same
 * folder. What can't be opened or read gives an empty result instead of an error.
 */
#include "dori/launcher/screens/crash/files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/diagnose.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/crash_offer.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/redact.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

namespace fs = std::filesystem;
namespace folder_io = dori_core::folder_io;

// The handled marker holds file names, one a line: far more than any
// profile's crash reports fit.
constexpr std::size_t kMarkerLimit = 256 * 1024;
constexpr const char* kMarkerName = ".dori-handled";

fs::path profile_dir(const fs::path& data_dir, const dori_core::instance::Instance& profile) {
  return dori_core::instance::dir(data_dir, profile.id.value_or(""));
}

// A time the platform can't give counts as 0, so such a file fails the age checks for any ordinary
// start time.
std::int64_t millis_of(const struct stat& st) { return dori_system::platform::modified_millis(st).value_or(0); }

// The newest regular file of the opened folder whose name passes `wanted`,
// modified at or after `since`; ties go to the one listed last. Links are
// no candidates.
std::optional<std::string> newest_entry(int folder, std::int64_t since, bool (*wanted)(const std::string& name)) {
  std::optional<std::string> best;
  std::int64_t best_time = 0;
  for (std::string& name : folder_io::names(folder)) {
    // The test sees the name repaired to UTF-8, but the raw bytes are kept for the stat and the
    // result, since a repaired name need not exist in the folder.
    if (!wanted(dori::utf8::lossy(name))) continue;
    const auto st = folder_io::stat_at(folder, name, false);
    if (!st || !S_ISREG(st->st_mode)) continue;
    const std::int64_t time = millis_of(*st);
    if (time < since) continue;
    if (!best || time >= best_time) {
      best = std::move(name);
      best_time = time;
    }
  }
  return best;
}

bool is_crash_report(const std::string& name) { return name.ends_with(".txt"); }
bool is_fatal_error_file(const std::string& name) { return name.starts_with("hs_err_pid"); }

// The run's crash report in the opened crash-reports folder.
std::optional<std::string> newest_report_name(int crash_reports, std::int64_t started_at_ms) {
  return newest_entry(crash_reports, started_at_ms - kCrashSlackMs, &is_crash_report);
}

// The file's last `most` bytes at most, from its first whole line on
// (unless none is whole).
std::optional<std::string> read_tail_bytes(const folder_io::RegularFile& file, std::uint64_t most) {
  const std::uint64_t size = file.size();
  // One byte more than the window tells whether its first line is whole.
  const std::uint64_t from = size > most ? size - most - 1 : 0;
  // A 10-byte file with a window of 4 starts at 5 and reads 5 bytes. If the first of them is a
  // newline, just that byte goes and the other 4 stay.
  auto bytes = folder_io::read_range(file.fd.get(), from, size - from);
  if (!bytes) return std::nullopt;
  if (from > 0) {
    // Without a newline only the extra byte is dropped, so one overlong line still yields its last
    // `most` bytes.
    const std::size_t first_end = bytes->find('\n');
    bytes->erase(0, first_end == std::string::npos ? 1 : first_end + 1);
  }
  return std::move(*bytes);
}

// The last 3000 lines of the bytes, as tail_lines gives them.
std::string tail_text(std::string_view bytes) {
  // Carriage returns are dropped after the cut, from the kept lines alone: "a\r\nb" becomes
  // "a\nb". A final newline survives, as the empty rest after it adds nothing.
  const std::string kept = app::last_lines(bytes, kTailLines);
  std::string out;
  out.reserve(kept.size());
  std::string_view rest(kept);
  for (;;) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out += line;
    if (end == std::string_view::npos) break;
    out += '\n';
    rest.remove_prefix(end + 1);
  }
  // The byte window can start inside a character when it holds no newline, so the text is checked
  // after the cuts.
  if (dori::utf8::valid(out)) return out;
  return dori::utf8::lossy(out);
}

std::optional<std::string> tail_of(const dori::Result<folder_io::RegularFile>& file) {
  if (!file) return std::nullopt;
  const auto tail = read_tail_bytes(*file, kMostTailBytes);
  if (!tail) return std::nullopt;
  return tail_text(*tail);
}

// The game's output log: beneath the profile when it lies there, else
// beneath its own folder's parent; never through a link.
dori::Result<folder_io::RegularFile> open_output_log(int profile, const fs::path& profile_path, const fs::path& log) {
  // For a profile at /d/p, /d/p/logs/x.log gives logs/x.log and is opened beneath the profile,
  // while /d/out.log gives ../out.log and takes the second way. The paths are compared as text,
  // without a look at the disk.
  const fs::path inside = log.lexically_relative(profile_path);
  if (!inside.empty() && *inside.begin() != "..") return folder_io::open_regular_beneath(profile, inside);
  return folder_io::open_regular_in_last_step(log);
}

// FNV-1a over bytes, then a final mix.
struct Hash {
  std::uint64_t h = 14695981039346656037ull;
  void bytes(std::string_view b) {
    for (const unsigned char c : b) {
      h ^= c;
      h *= 1099511628211ull;
    }
  }
  void number(std::int64_t v) { bytes(std::string_view(reinterpret_cast<const char*>(&v), sizeof v)); }
  // A missing file feeds a marker instead of nothing, so that its removal changes the hash.
  void time_of(const std::optional<struct stat>& st) {
    if (!st) {
      bytes("\x01missing");
      return;
    }
    number(st->st_mtim.tv_sec);
    number(st->st_mtim.tv_nsec);
  }
  std::uint64_t done() const {
    std::uint64_t x = h;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return x;
  }
};

}  // namespace

std::optional<std::string> read_head(int dir, const fs::path& name, std::size_t max_chars) {
  const auto file = folder_io::open_regular_beneath(dir, name);
  if (!file) return std::nullopt;
  // A character takes four bytes at most.
  auto bytes = folder_io::read_range(file->fd.get(), 0, std::min<std::uint64_t>(file->size(), 4ull * max_chars));
  if (!bytes) return std::nullopt;
  // With a limit of 100, up to 400 bytes are read, and plain ASCII is then cut from 400 characters
  // to 100. In valid UTF-8 a character split by the end of the read lies past the cut, as 100
  // whole ones come before it.
  std::string text = dori::utf8::lossy(*bytes);
  if (const auto cut = dori::utf8::code_point_cut(text, max_chars)) text.resize(*cut);
  return text;
}

std::optional<std::string> tail_lines(int dir, const fs::path& name) {
  return tail_of(folder_io::open_regular_beneath(dir, name));
}

std::optional<fs::path> newest_crash_report(const fs::path& data_dir, const dori_core::instance::Instance& profile,
                                            std::int64_t started_at_ms) {
  const fs::path dir = profile_dir(data_dir, profile);
  const auto opened = folder_io::open(dir);
  if (!opened) return std::nullopt;
  const auto reports = folder_io::open_subfolder(opened->get(), "crash-reports", false);
  if (!reports) return std::nullopt;
  const auto name = newest_report_name(reports->get(), started_at_ms);
  if (!name) return std::nullopt;
  return dir / "crash-reports" / *name;
}

CrashTexts gather_crash_texts(const fs::path& data_dir, const dori_core::instance::Instance& profile,
                              std::int64_t started_at_ms, const std::optional<fs::path>& console_log) {
  CrashTexts out;
  const fs::path dir = profile_dir(data_dir, profile);
  const auto opened = folder_io::open(dir);
  if (!opened) return out;
  const int folder = opened->get();
  if (const auto reports = folder_io::open_subfolder(folder, "crash-reports", false)) {
    if (const auto name = newest_report_name(reports->get(), started_at_ms)) {
      out.crash_text = read_head(reports->get(), *name, kCrashReportChars);
    }
  }
  // The console tail is the fallback, so it is read first and replaced below when latest.log was
  // written during this run.
  if (console_log) out.log_tail = tail_of(open_output_log(folder, dir, *console_log));
  if (const auto logs = folder_io::open_subfolder(folder, "logs", false)) {
    const auto latest = folder_io::stat_at(logs->get(), "latest.log", false);
    // No slack here, unlike for the crash files: a latest.log stamped before the start belongs to
    // an earlier run and must not replace the console tail.
    if (latest && millis_of(*latest) >= started_at_ms) out.log_tail = tail_lines(logs->get(), "latest.log");
  }
  // This also covers a crash report that was found but couldn't be read. Fatal error files are
  // looked for in the profile folder itself and have their own length limit.
  if (!out.crash_text) {
    if (const auto fatal = newest_entry(folder, started_at_ms - kCrashSlackMs, &is_fatal_error_file)) {
      out.crash_text = read_head(folder, *fatal, kFatalErrorChars);
    }
  }
  return out;
}

// The marker lies beside the report, so it holds bare file names. Nothing tells the caller of a
// failed write.
void mark_handled(const std::optional<fs::path>& crash_report) {
  if (!crash_report || !crash_report->has_parent_path() || !crash_report->has_filename()) return;
  const std::string name = crash_report->filename().string();
  // The crash-reports folder is the game's: never a link, and the marker
  // only a regular file in it.
  const auto folder = folder_io::open_last_step(crash_report->parent_path(), false);
  if (!folder) return;
  std::vector<std::string> names;
  if (auto text = folder_io::read_regular(folder->get(), kMarkerName, kMarkerLimit)) {
    std::string_view rest(*text);
    // "a\nb\n" gives a and b: the loop ends on the empty rest, so the final newline adds no blank
    // name. If the marker can't be read, the list starts anew with this report.
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      names.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  names.push_back(name);
  std::string out;
  for (const std::string& n : names) out += n + "\n";
  (void)folder_io::write_at(folder->get(), kMarkerName, out);
}

std::vector<std::string> jar_names(const fs::path& folder) {
  std::vector<std::string> out;
  // The game's folder: never listed through a link.
  const auto opened = folder_io::open_last_step(folder, false);
  if (!opened) return out;
  for (const std::string& entry : folder_io::names(opened->get())) {
    std::string name = dori::utf8::lossy(entry);
    if (name.ends_with(".jar")) out.push_back(std::move(name));
  }
  // The folder is listed in no promised order; sorting makes two lists comparable.
  std::sort(out.begin(), out.end());
  return out;
}

// Hands out a reference to one shared function, empty at first. Assigning to it replaces the
// context for later doctor_context calls; no lock guards it, so set it before other threads use
// it.
std::function<dori_doctor::Context(const dori_core::Env&)>& doctor_factory() {
  static std::function<dori_doctor::Context(const dori_core::Env&)> factory;
  return factory;
}

dori_doctor::Context doctor_context(const dori_core::Env& env) {
  if (const auto& factory = doctor_factory()) return factory(env);
  dori_doctor::Context context = dori_doctor::launcher_context(env);
  context.redact = [](std::string_view text) { return dori_system::redact_for_report(text); };
  return context;
}

RecheckAction recheck_action(const dori_core::instance::Instance& profile) {
  // The context is built now and captured with a copy of the profile, so a later run of the action
  // doesn't ask app() for anything and checks the profile as it was given here.
  const dori_doctor::Context context = doctor_context(app::app()->env());
  return std::make_shared<const std::function<Checked()>>([context, profile]() -> Checked {
    return dori_doctor::diagnose(context, profile);
  });
}

// Covers names and modification times, not contents: a file rewritten with its old time goes
// unnoticed, as does a change deeper in a subfolder that leaves the subfolder's own time alone.
std::uint64_t profile_fingerprint(const fs::path& data_dir, const dori_core::instance::Instance& profile) {
  const std::string id = profile.id.value_or("");
  Hash hash;
  // The game's folders and files: no link followed, their own times taken.
  for (const fs::path& folder : {dori_core::instance::mods_dir(data_dir, id),
                                 dori_core::instance::resourcepacks_dir(data_dir, id),
                                 dori_core::instance::shaderpacks_dir(data_dir, id)}) {
    if (const auto opened = folder_io::open_last_step(folder, false)) {
      for (const std::string& name : folder_io::names(opened->get())) {
        hash.bytes(name);
        // A zero byte ends the name, as no file name can hold one. Its length is given because a
        // plain "\0" would convert to an empty view.
        hash.bytes(std::string_view("\0", 1));
        hash.time_of(folder_io::stat_at(opened->get(), name, false));
      }
    }
    // Closes each folder, even one that couldn't be opened. Without it, a file moved from the end
    // of one listing to the start of the next would leave the value unchanged.
    hash.bytes("\x02");
  }
  const auto profile_dir = folder_io::open(dori_core::instance::dir(data_dir, id));
  hash.time_of(profile_dir ? folder_io::stat_at(profile_dir->get(), "options.txt", false) : std::nullopt);
  return hash.done();
}

}  // namespace dori_launcher::screens::crash_report
