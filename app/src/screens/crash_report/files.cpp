/*
 * Finds and reads what a crashed game leaves on disk, and remembers which reports were dealt with.
 * Crash reports and fatal error files are picked by name and modification time, then read through
 * one opener that accepts regular files only, from the head for reports and from the end for logs.
 * Handled reports are listed in a marker file beside them. The rest supports the doctor: it builds
 * the context, wraps a repeatable diagnosis, and hashes a profile's folders so that a change can
 * be noticed. Missing files and folders give empty results, not exceptions.
 */
#include "dori/launcher/screens/crash_report/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/analyze.hpp"
#include "dori/doctor/diagnose.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/redact.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

namespace fs = std::filesystem;
namespace crash_analyzer = dori_doctor::crash_analyzer;

constexpr std::uint64_t kBackSlice = 64 * 1024;

fs::path profile_dir(const fs::path& data_dir, const dori_core::instance::Instance& profile) {
  return dori_core::instance::dir(data_dir, profile.id.value_or(""));
}

// O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; the type check then
// rejects the pipe. Type and size come from the open descriptor, so they describe the very file
// that is read later. The size is written only on success.
dori::UniqueFd open_regular(const fs::path& path, std::uint64_t* size) {
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return dori::UniqueFd();
  *size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// The newest entry of the folder passing `wanted` and modified at or after
// `since`; ties go to the one listed last.
std::optional<fs::path> newest_entry(const fs::path& folder, std::int64_t since,
                                     bool (*wanted)(const std::string& name)) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::optional<fs::path> best;
  std::int64_t best_time = 0;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = dori::utf8::lossy(it->path().filename().string());
    if (!wanted(name)) continue;
    const std::int64_t time = modified_millis(it->path());
    if (time < since) continue;
    if (!best || time >= best_time) {
      best = it->path();
      best_time = time;
    }
  }
  return best;
}

bool is_crash_report(const std::string& name) { return name.ends_with(".txt"); }
bool is_fatal_error_file(const std::string& name) { return name.starts_with("hs_err_pid"); }

// FNV-1a over bytes, then a final mix.
struct Hash {
  std::uint64_t h = 14695981039346656037ull;
  void bytes(std::string_view b) {
    for (const unsigned char c : b) {
      h ^= c;
      h *= 1099511628211ull;
    }
  }
  // Feeds the eight bytes of the number as they lie in memory, so the hash depends on the
  // machine's byte order.
  void number(std::int64_t v) { bytes(std::string_view(reinterpret_cast<const char*>(&v), sizeof v)); }
  void time_of(const fs::path& path) {
    struct stat st {};
    // A missing file adds a marker of its own, so a file that appears or disappears changes the
    // hash.
    if (::stat(path.c_str(), &st) != 0) {
      bytes("\x01missing");
      return;
    }
    number(st.st_mtim.tv_sec);
    number(st.st_mtim.tv_nsec);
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

// An unreadable time counts as 0, which makes the file older than any positive start time, so the
// searches above pass over it.
std::int64_t modified_millis(const fs::path& path) {
  return dori_system::platform::modified_millis(path).value_or(0);
}

// The limit counts code points, not bytes. With max_chars 100, up to 400 bytes are read and the
// text is cut after the 100th character. Should the read end inside a character of valid UTF-8, at
// least 100 whole ones come before it, so the broken one falls past the cut.
std::optional<std::string> read_head(const fs::path& path, std::size_t max_chars) {
  std::uint64_t size = 0;
  const dori::UniqueFd fd = open_regular(path, &size);
  if (!fd) return std::nullopt;
  // A character takes four bytes at most.
  auto bytes = crash_analyzer::read_range(fd.get(), 0, std::min<std::uint64_t>(size, 4ull * max_chars));
  if (!bytes) return std::nullopt;
  std::string text = dori::utf8::lossy(*bytes);
  if (const auto cut = dori::utf8::code_point_cut(text, max_chars)) text.resize(*cut);
  return text;
}

// Reads backwards in slices, so a huge log costs little more than its last lines. A file of 100
// KiB with few line feeds is read as 64 KiB from offset 36 KiB, then 36 KiB from offset 0.
std::optional<std::string> tail_lines(const fs::path& path) {
  std::uint64_t size = 0;
  const dori::UniqueFd fd = open_regular(path, &size);
  if (!fd) return std::nullopt;
  // Read slices from the end until they hold the line feed before the
  // first kept line (a final line feed ends the last line, it starts none).
  std::string tail;
  std::uint64_t start = size;
  const auto line_feeds = [&] {
    std::size_t n = static_cast<std::size_t>(std::count(tail.begin(), tail.end(), '\n'));
    // If the limit were 3, "a\nb\nc\nd\n" would hold four line feeds; leaving out the final one
    // gives 3, just enough to know that "b" starts a line.
    if (!tail.empty() && tail.back() == '\n') --n;
    return n;
  };
  while (start > 0 && line_feeds() < kTailLines) {
    const std::uint64_t step = std::min(kBackSlice, start);
    auto slice = crash_analyzer::read_range(fd.get(), start - step, step);
    if (!slice) return std::nullopt;
    start -= step;
    tail.insert(0, *slice);
  }
  if (!tail.empty() && tail.back() == '\n') tail.pop_back();
  // These views point into tail, which must not change from here on.
  std::vector<std::string_view> lines;
  std::string_view rest(tail);
  for (;;) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // The split yields one empty line even for empty text; an empty file has no lines.
  if (tail.empty()) lines.clear();
  const std::size_t first = lines.size() > kTailLines ? lines.size() - kTailLines : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (i > first) out += '\n';
    out += line;
  }
  // Decoded only after the slices are joined, since a slice border may fall inside a character. If
  // reading stopped before the file's start, the incomplete first line has been dropped by now.
  return dori::utf8::lossy(out);
}

// The slack also admits reports stamped slightly before the recorded start.
std::optional<fs::path> newest_crash_report(const fs::path& data_dir, const dori_core::instance::Instance& profile,
                                            std::int64_t started_at_ms) {
  return newest_entry(profile_dir(data_dir, profile) / "crash-reports", started_at_ms - kCrashSlackMs,
                      &is_crash_report);
}

// latest.log replaces the console log, but only if it was modified at or after the start, with no
// slack, so a log from an earlier run isn't reported. A fatal error file is looked for only when
// no crash report text could be obtained.
CrashTexts gather_crash_texts(const fs::path& data_dir, const dori_core::instance::Instance& profile,
                              std::int64_t started_at_ms, const std::optional<fs::path>& console_log) {
  CrashTexts out;
  if (const auto report = newest_crash_report(data_dir, profile, started_at_ms)) {
    out.crash_text = read_head(*report, kCrashReportChars);
  }
  std::error_code ec;
  if (console_log && fs::exists(*console_log, ec)) out.log_tail = tail_lines(*console_log);
  const fs::path latest = profile_dir(data_dir, profile) / "logs" / "latest.log";
  if (fs::exists(latest, ec) && modified_millis(latest) >= started_at_ms) out.log_tail = tail_lines(latest);
  if (!out.crash_text) {
    if (const auto fatal =
            newest_entry(profile_dir(data_dir, profile), started_at_ms - kCrashSlackMs, &is_fatal_error_file)) {
      out.crash_text = read_head(*fatal, kFatalErrorChars);
    }
  }
  return out;
}

// The marker holds one file name per line and is rewritten whole. A name already listed causes no
// write, so calling this after a send and again on close leaves one entry.
void mark_handled(const std::optional<fs::path>& crash_report) {
  if (!crash_report || !crash_report->has_parent_path() || !crash_report->has_filename()) return;
  const std::string name = crash_report->filename().string();
  const fs::path marker = crash_report->parent_path() / ".dori-handled";
  std::vector<std::string> names;
  if (auto text = dori_core::files::read_file(marker)) {
    std::string_view rest(*text);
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
  (void)dori_core::files::write_atomic(marker, std::move(out));
}

// The listing is moved past the found entry before returning, so the next call resumes behind it.
// If that step fails, the listing becomes the end iterator: this name is still delivered and the
// next call returns nothing.
std::optional<std::string> next_jar_name(fs::directory_iterator& listing) {
  std::error_code ec;
  for (const fs::directory_iterator end; listing != end; listing.increment(ec)) {
    if (ec) return std::nullopt;
    std::string name = dori::utf8::lossy(listing->path().filename().string());
    if (!name.ends_with(".jar")) continue;
    listing.increment(ec);
    if (ec) listing = fs::directory_iterator();
    return name;
  }
  return std::nullopt;
}

std::vector<std::string> jar_names(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator listing(folder, ec);
  if (ec) return out;
  while (auto name = next_jar_name(listing)) out.push_back(std::move(*name));
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Returns a reference, so assigning to it replaces how contexts are made. While it is empty,
// doctor_context builds the launcher's own.
std::function<dori_doctor::Context(const dori_core::Env&)>& doctor_factory() {
  static std::function<dori_doctor::Context(const dori_core::Env&)> factory;
  return factory;
}

// A context from the factory is returned untouched; the redaction is attached only to the
// launcher's own.
dori_doctor::Context doctor_context(const dori_core::Env& env) {
  if (const auto& factory = doctor_factory()) return factory(env);
  dori_doctor::Context context = dori_doctor::launcher_context(env);
  context.redact = [](std::string_view text) { return dori_system::redact_for_report(text); };
  return context;
}

// The context is built once, now. The action holds its own copies of context and profile, so each
// call diagnoses with the same inputs but looks afresh.
RecheckAction recheck_action(const dori_core::instance::Instance& profile) {
  const dori_doctor::Context context = doctor_context(app::app()->env());
  return std::make_shared<const std::function<Checked()>>([context, profile]() -> Checked {
    return dori_doctor::diagnose(context, profile);
  });
}

// Covers entry names and modification times, not contents, so it stays cheap with large mods.
std::uint64_t profile_fingerprint(const fs::path& data_dir, const dori_core::instance::Instance& profile) {
  const std::string id = profile.id.value_or("");
  Hash hash;
  for (const fs::path& folder : {dori_core::instance::mods_dir(data_dir, id),
                                 dori_core::instance::resourcepacks_dir(data_dir, id),
                                 dori_core::instance::shaderpacks_dir(data_dir, id)}) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      hash.bytes(it->path().filename().string());
      // A file name can't contain a zero byte, so it marks the end of the name clearly. The length
      // is given because a plain "\0" literal would convert to an empty view.
      hash.bytes(std::string_view("\0", 1));
      hash.time_of(it->path());
    }
    // Ends the folder, so that moving the last mod into the resource packs changes the hash even
    // though the same names follow in the same order.
    hash.bytes("\x02");
  }
  hash.time_of(dori_core::instance::dir(data_dir, id) / "options.txt");
  return hash.done();
}

}  // namespace dori_launcher::screens::crash_report
