// What a bug report carries besides the form: the launcher's and the last
// played profile's logs, its newest crash reports and mods, the system
// information, all read on the report's worker; then the upload.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/nbt.hpp"
#include "dori/launcher/data/active_modules.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/system/redact.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::bug_report {
namespace {

namespace fs = std::filesystem;
namespace folder_io = dori_core::folder_io;
using dori_core::Json;

// Seven days: 7 * 24 * 3600 = 604,800 seconds.
constexpr std::int64_t kWeekSeconds = 604'800;
constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kLargestChunk = 4u << 20;

// The per-file limits: lines first, then characters.
struct Limit {
  std::size_t lines;
  std::size_t chars;
};
constexpr Limit kLauncherLog{600, 90'000};
constexpr Limit kPreviousLauncherLog{300, 45'000};
constexpr Limit kGameLog{1'500, 220'000};
constexpr Limit kPreviousGameLog{600, 90'000};
constexpr Limit kCrashReport{300, 60'000};

// Whole nanoseconds, so that two files written within the same second can still be put in order.
std::int64_t nanos_of(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(t.tv_nsec);
}

// The gzip stream's bytes, at most kMostInflatedBytes of them, read in
// growing chunks.
dori::Result<std::string> inflate_capped(dori::UniqueFd fd) {
  const std::unique_ptr<dori_core::nbt::Source> source = dori_core::nbt::gzip_source(std::move(fd));
  std::string out;
  std::size_t chunk = kFirstChunk;
  while (out.size() < kMostInflatedBytes) {
    const std::size_t at = out.size();
    const std::size_t want = std::min<std::uint64_t>(chunk, kMostInflatedBytes - at);
    out.resize(at + want);
    const dori::Result<std::size_t> got = source->read(out.data() + at, want);
    if (!got) return got.error();
    // The buffer was enlarged for the full chunk; it shrinks to what really came, so no filler
    // bytes stay behind a short read.
    out.resize(at + *got);
    if (*got == 0) break;
    chunk = std::min(chunk * 2, kLargestChunk);
  }
  return out;
}

// The bytes of the file's end: from the last 8 MiB its first, cut line is
// dropped.
dori::Result<std::string> plain_bytes(const folder_io::RegularFile& file, End end) {
  const std::uint64_t size = file.size();
  if (end == End::kFirst) return folder_io::read_range(file.fd.get(), 0, std::min(size, kMostPlainBytes));
  // One byte more than the window tells whether its first line is whole.
  const std::uint64_t from = size > kMostPlainBytes ? size - kMostPlainBytes - 1 : 0;
  auto bytes = folder_io::read_range(file.fd.get(), from, size - from);
  if (!bytes || from == 0) return bytes;
  const std::size_t first_end = bytes->find('\n');
  // A window without any line feed is the inside of one long line and leaves nothing.
  bytes->erase(0, first_end == std::string::npos ? bytes->size() : first_end + 1);
  return bytes;
}

// At most `count` lines of the text's end, a "\r" before each line feed
// dropped and no empty line after a final line feed; only the lines kept
// are copied.
std::vector<std::string> lines_of(std::string_view text, End end, std::size_t count) {
  // An empty file has no line; one of a single line feed one empty line.
  if (text.empty()) return {};
  if (text.ends_with('\n')) text.remove_suffix(1);
  // Views into `text`, which has to outlive them; they become strings only at the end.
  std::vector<std::string_view> kept;
  if (end == End::kFirst) {
    for (std::size_t at = 0; kept.size() < count;) {
      const std::size_t line_end = text.find('\n', at);
      kept.push_back(text.substr(at, line_end == std::string_view::npos ? std::string_view::npos : line_end - at));
      if (line_end == std::string_view::npos) break;
      at = line_end + 1;
    }
  } else {
    // Walks backwards from the end. For "a\nb\nc" and a count of 2, it takes "c" (stop 5, line
    // feed at 3), then "b" (stop 3, line feed at 1), and the reversal gives "b", "c".
    std::size_t stop = text.size();
    while (kept.size() < count) {
      // At stop 0 the text begins with a line feed: stop - 1 would wrap round to the largest
      // value, so the search is skipped and the empty first line is kept.
      const std::size_t line_start = stop == 0 ? std::string_view::npos : text.rfind('\n', stop - 1);
      const std::size_t from = line_start == std::string_view::npos ? 0 : line_start + 1;
      kept.push_back(text.substr(from, stop - from));
      if (line_start == std::string_view::npos) break;
      stop = line_start;
    }
    std::reverse(kept.begin(), kept.end());
  }
  std::vector<std::string> out;
  out.reserve(kept.size());
  for (std::string_view line : kept) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Log bytes may be in another encoding or damaged; the lossy form makes each line valid UTF-8
    // for the Json body.
    out.push_back(dori::utf8::valid(line) ? std::string(line) : dori::utf8::lossy(line));
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    // Compares addresses, not texts, so a later line equal to the first still gets its separator.
    if (&line != &lines.front()) out += '\n';
    out += line;
  }
  return out;
}

// The text's last `chars` characters.
std::string last_chars(std::string text, std::size_t chars) {
  const std::size_t total = dori::utf8::code_points(text);
  if (total <= chars) return text;
  // Skips the surplus at the front: with 10 characters and a limit of 4, the cut lies behind the
  // sixth. Going by code points keeps a multi-byte character whole.
  const std::optional<std::size_t> cut = dori::utf8::code_point_cut(text, total - chars);
  text.erase(0, cut.value_or(0));
  return text;
}

// The text's first `chars` characters.
std::string first_chars(std::string text, std::size_t chars) {
  if (const std::optional<std::size_t> cut = dori::utf8::code_point_cut(text, chars)) text.resize(*cut);
  return text;
}

// Stands in the log in place of the file's text, so a read that failed shows up in the report
// instead of ending it.
std::string couldnt_read(const std::string& name, const dori::Error& error) {
  return "(couldn't read " + name + ": " + error.text() + ")";
}

// This and subfolder turn an error into "no folder", because a folder that can't be opened only
// leaves its part out of the report.
std::optional<dori::UniqueFd> open_folder(const fs::path& path) {
  auto opened = folder_io::open(path);
  if (!opened) return std::nullopt;
  return std::move(*opened);
}

std::optional<dori::UniqueFd> subfolder(int parent, const std::string& name) {
  auto opened = folder_io::open_subfolder(parent, name, false);
  if (!opened) return std::nullopt;
  return std::move(*opened);
}

// The profile's folder below instances/, never through a link.
std::optional<dori::UniqueFd> profile_folder(const fs::path& data_root, const dori_core::instance::Instance& profile) {
  // A profile without an id has no folder of its own and is turned away before any lookup.
  const std::string id = profile.id.value_or("");
  if (id.empty()) return std::nullopt;
  auto opened = folder_io::open_folder_beneath(data_root / "instances", id, false);
  if (!opened) return std::nullopt;
  return std::move(*opened);
}

// The profile played last: the newest logs/latest.log; a later profile of
// the same time wins.
std::optional<dori_core::instance::Instance> last_played_profile(const fs::path& data_root) {
  std::optional<dori_core::instance::Instance> best;
  std::int64_t best_time = 0;
  for (dori_core::instance::Instance& profile : dori_core::instance::load_all(data_root)) {
    const std::optional<std::int64_t> time = last_played(data_root, profile);
    if (!time) continue;
    // The test on `best` lets the first dated profile in whatever its time, even one before 1970,
    // which would lose against the initial 0.
    if (!best || *time >= best_time) {
      best_time = *time;
      best = std::move(profile);
    }
  }
  return best;
}

// Adds nothing when the file doesn't exist; a file that exists but can't be read adds the
// couldnt_read text.
void append_tail(std::string& log, int dir, const std::string& name, Limit limit) {
  if (const std::optional<std::string> text = read_tail(dir, name, limit.lines, limit.chars)) log += *text;
}

// The game's sections of the log and the mods and modules of the body.
void add_profile_parts(Json& body, Json& system, std::string& log, const fs::path& data_root,
                       const dori_core::instance::Instance& profile) {
  system["Profile"] = profile.name.value_or("");
  system["Minecraft"] = profile.mc_version.value_or("");
  log += "\n\n==== Game log of \"" + profile.name.value_or("") + "\" (latest.log) ====\n";
  const std::optional<dori::UniqueFd> folder = profile_folder(data_root, profile);
  if (!folder) return;
  if (const std::optional<dori::UniqueFd> logs = subfolder(folder->get(), "logs")) {
    append_tail(log, logs->get(), "latest.log", kGameLog);
    for (const std::string& name : recent_files(logs->get(), ".log.gz", 1)) {
      log += "\n\n==== Previous game log (" + dori::utf8::lossy(name) + ") ====\n";
      append_tail(log, logs->get(), name, kPreviousGameLog);
    }
  }
  if (const std::optional<dori::UniqueFd> crashes = subfolder(folder->get(), "crash-reports")) {
    for (const std::string& name : recent_files(crashes->get(), ".txt", 2)) {
      const std::string shown = dori::utf8::lossy(name);
      log += "\n\n==== Crash report (" + shown + ") ====\n";
      // Crash reports keep their beginning, while the logs keep their end, so this uses kFirst and
      // first_chars instead of read_tail.
      const auto lines = read_lines(crashes->get(), name, End::kFirst, kCrashReport.lines);
      log += lines ? first_chars(joined(*lines), kCrashReport.chars) : couldnt_read(shown, lines.error());
    }
  }
  if (const std::optional<dori::UniqueFd> mods = subfolder(folder->get(), "mods")) {
    Json names = Json::array();
    for (std::string& name : mod_files(folder_io::names(mods->get()))) names.push_back(std::move(name));
    body["mods"] = std::move(names);
  }
  if (auto modules = app::read_active_modules(folder_io::path_of(folder->get()))) body["modules"] = std::move(*modules);
}

}  // namespace

// Opens the file below `dir`, reads a bounded part of it and splits that into lines. A gzip stream
// is read from its start whatever `end` says; for End::kLast, the lines are then the last ones of
// the part that was inflated.
dori::Result<std::vector<std::string>> read_lines(int dir, const fs::path& name, End end, std::size_t count) {
  auto file = folder_io::open_regular_beneath(dir, name);
  if (!file) return file.error();
  const bool gz = dori::utf8::lossy(name.string()).ends_with(".gz") && name.string().size() > 2;
  auto bytes = gz ? inflate_capped(std::move(file->fd)) : plain_bytes(*file, end);
  if (!bytes) return bytes.error();
  return lines_of(*bytes, end, count);
}

// Null means there is no such file, which callers pass over silently. A file that is there but
// unreadable gives a text with the reason. The line limit is applied first, then the character
// limit, which may cut into the first line kept.
std::optional<std::string> read_tail(int dir, const fs::path& name, std::size_t lines, std::size_t chars) {
  if (!folder_io::stat_at(dir, name.string(), false)) return std::nullopt;
  const auto read = read_lines(dir, name, End::kLast, lines);
  if (!read) return couldnt_read(dori::utf8::lossy(name.filename().string()), read.error());
  return last_chars(joined(*read), chars);
}

// Gives the newest files first, at most `count`, and only regular ones changed within the last
// week. Files with equal times keep the order of the folder listing, thanks to the stable sort.
std::vector<std::string> recent_files(int dir, std::string_view suffix, std::size_t count) {
  const std::int64_t cut_off =
      std::chrono::duration_cast<std::chrono::nanoseconds>(dori::clock::wall_now().time_since_epoch()).count() -
      kWeekSeconds * 1'000'000'000;
  std::vector<std::pair<std::int64_t, std::string>> kept;
  for (std::string& name : folder_io::names(dir)) {
    // The lossy form serves only the comparison; the name is kept byte for byte, because callers
    // open the file with it.
    if (!dori::utf8::lossy(name).ends_with(suffix)) continue;
    const auto st = folder_io::stat_at(dir, name, false);
    if (!st || !S_ISREG(st->st_mode)) continue;
    const std::int64_t time = nanos_of(st->st_mtim);
    if (time >= cut_off) kept.emplace_back(time, std::move(name));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> out;
  for (auto& [time, name] : kept) {
    if (out.size() == count) break;
    out.push_back(std::move(name));
  }
  return out;
}

// Goes by the names alone. Switched-off mods ending in ".disabled" are listed too, and sorting
// makes the result independent of the folder's order.
std::vector<std::string> mod_files(std::vector<std::string> names) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    std::string shown = dori::utf8::lossy(name);
    if (shown.ends_with(".jar") || shown.ends_with(".disabled")) out.push_back(std::move(shown));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The time of the last change to logs/latest.log stands for the time of play. A profile without
// that regular file gives null and can't be chosen by last_played_profile.
std::optional<std::int64_t> last_played(const fs::path& data_root, const dori_core::instance::Instance& profile) {
  const std::optional<dori::UniqueFd> folder = profile_folder(data_root, profile);
  if (!folder) return std::nullopt;
  const std::optional<dori::UniqueFd> logs = subfolder(folder->get(), "logs");
  if (!logs) return std::nullopt;
  const auto st = folder_io::stat_at(logs->get(), "latest.log", false);
  if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
  return nanos_of(st->st_mtim);
}

// Adds to the form's body in an order that matters: logs and system data only when `attach` is
// set, then the context and the doctor's findings, which go along either way.
Json complete_body(const ReportInput& input) {
  Json body = input.body;
  if (input.attach) {
    Json system = Json::object();
    system["Dori Launcher"] = input.env.launcher_version + (input.env.dev ? " (dev)" : "");
    system["OS"] = os_description();
    system["Java (launcher)"] = "none - the launcher is native code";
    std::string log;
    const fs::path data_dir = dori_core::files::data_dir(input.env);
    if (const std::optional<dori::UniqueFd> logs = open_folder(data_dir / "logs")) {
      append_tail(log, logs->get(), "launcher.log", kLauncherLog);
      const auto previous = read_tail(logs->get(), "launcher.log.1", kPreviousLauncherLog.lines,
                                      kPreviousLauncherLog.chars);
      // The heading is written only when the earlier log has more than blanks in it.
      if (previous && !dori::unicode_space::trim(*previous).empty()) {
        log += "\n\n==== Previous launcher run (launcher.log.1) ====\n" + *previous;
      }
    }
    if (const auto profile = last_played_profile(input.env.data_dir)) {
      add_profile_parts(body, system, log, input.env.data_dir, *profile);
    }
    body["system"] = std::move(system);
    // Runs once over the finished log, so a new section has to be appended before this line to be
    // masked as well.
    body["log"] = dori_system::redact_for_report(log);
  }
  if (input.context) {
    // A copy, since the input is const and the two texts are replaced in place.
    Json context = *input.context;
    // The crash's own texts leave masked like the log.
    for (const char* key : {"hs_err", "previousLog"}) {
      if (context.is_object() && context.contains(key) && context[key].is_string()) {
        context[key] = dori_system::redact_for_report(context[key].get<std::string>());
      }
    }
    body["context"] = std::move(context);
  }
  if (input.doctor) {
    body["doctor"] = *input.doctor;
    // Replaces the area picked by chip: a report with doctor data is filed under "mods".
    body["area"] = "mods";
  }
  return body;
}

// Runs on the worker, where file reads and the upload may block. It owns its input, so closing the
// dialog doesn't disturb it. The returned id is what show_result prints behind "Report #"; errors
// come back as text for the status line.
dori::Result<std::string> build_report(ReportInput input) {
  const Json body = complete_body(input);
  if (!input.client) return dori::Error("Couldn't reach the Dori server");
  auto id = dori_net::social::reports::submit(*input.client, body);
  if (!id) return dori::Error(id.error().message);
  return std::move(*id);
}

}  // namespace dori_launcher::screens::bug_report
