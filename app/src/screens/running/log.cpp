#include "dori/launcher/screens/running/log.hpp"

#include <algorithm>

#include "dori/core/folder_io.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/regex.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::running_instance {
namespace {

constexpr dori::regex::Options kUnicode{false, false, true, true, false};

// Both patterns are compiled once, on first use, for every viewer.
const dori::regex::Pattern& game_line() {
  static const dori::regex::Pattern pattern(R"(^\[(\d\d:\d\d:\d\d)(?:\.\d+)?\] \[([^\]]*?)/(\w+)\]:? ?(.*)$)", kUnicode);
  return pattern;
}

const dori::regex::Pattern& launcher_line() {
  static const dori::regex::Pattern pattern(
      R"(^\[(\d\d:\d\d:\d\d)(?:\.\d+)?\] \[(INFO|WARN|WARNING|ERROR|FATAL|DEBUG|TRACE)\] (?:\[([^\]]{1,24})\] )?(.*)$)",
      kUnicode);
  return pattern;
}

std::optional<std::string> java_level(std::string_view word) {
  if (word.size() < 4 || word.size() > 15) return std::nullopt;
  if (word == "SEVERE" || word == "SCHWERWIEGEND") return "ERROR";
  if (word == "WARNING" || word == "WARNUNG") return "WARN";
  return std::nullopt;
}

Tail reset_tail(std::optional<std::filesystem::path> path) {
  Tail t;
  t.last_level = "INFO";
  t.path = std::move(path);
  return t;
}

}  // namespace

Line parse_line(std::string_view text, std::string& last_level) {
  if (const auto m = game_line().find(text)) {
    Line line{std::string(m->group(1)), std::string(m->group(2)), dori_core::unicode_case::upper(m->group(3)),
              std::string(m->group(4))};
    last_level = line.level;
    return line;
  }
  if (const auto m = launcher_line().find(text)) {
    std::string level(m->group(2));
    if (level == "WARNING") level = "WARN";
    Line line{std::string(m->group(1)), m->matched(3) ? std::string(m->group(3)) : std::string("launcher"), level,
              std::string(m->group(4))};
    last_level = line.level;
    return line;
  }
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    if (auto level = java_level(text.substr(0, colon))) {
      last_level = *level;
      return Line{"", "java", *level, std::string(dori::unicode_space::trim(text.substr(colon + 1)))};
    }
  }
  return Line{"", "", last_level, std::string(text)};
}

TailRead Tail::read(const std::optional<std::filesystem::path>& current) const {
  TailRead out{*this, false, {}};
  if (!current) {
    if (!path) return out;
    out.tail = reset_tail(std::nullopt);
    out.reset = true;
    return out;
  }
  if (!path || *path != *current) {
    out.tail = reset_tail(current);
    out.reset = true;
  }
  Tail& t = out.tail;
  // The log lies in the game's folder: neither it nor its folder may be a
  // link, and only a regular file is read (a FIFO is never waited for).
  const auto file = dori_core::folder_io::open_regular_in_last_step(*current);
  if (!file) return out;
  const std::uint64_t size = file->size();
  // A shorter file was cut or replaced: read it from its start.
  if (size < t.position) t.position = 0;
  if (t.position >= size) return out;
  const std::uint64_t start = std::max(t.position, size >= kMostPerRead ? size - kMostPerRead : 0);
  auto bytes = dori_core::folder_io::read_range(file->fd.get(), start, size - start);
  if (!bytes) return out;
  t.position = size;
  std::string text = t.pending + dori::utf8::lossy(*bytes);
  const std::size_t last = text.rfind('\n');
  if (last == std::string::npos) {
    // A line that never ends (a mod writing without line breaks) is kept to
    // its last kMostPerRead bytes, cut where a character starts.
    if (text.size() > kMostPerRead) {
      text.erase(0, dori::utf8::char_end(text, text.size() - kMostPerRead));
    }
    t.pending = std::move(text);
    return out;
  }
  t.pending = text.substr(last + 1);
  std::string_view complete(text.data(), last);
  for (;;) {
    const std::size_t end = complete.find('\n');
    std::string_view piece = complete.substr(0, end);
    if (piece.ends_with('\r')) piece.remove_suffix(1);
    out.lines.push_back(parse_line(piece, t.last_level));
    if (end == std::string_view::npos) break;
    complete.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace dori_launcher::screens::running_instance
