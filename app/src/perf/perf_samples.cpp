// The tours' resource samples, read from the process file system.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/perf/perf_tour.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/perf.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::perf {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, which callers treat as no data.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs of spaces and tabs count as one separator, so no empty field is returned. The views point
// into the line and live only as long as its text.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The tests run in order: no path is anon, then the launcher's own file name, then graphics
// devices and libraries. What is left becomes libs, names such as [heap] included.
std::string_view category(std::string_view path) {
  if (path.empty()) return "anon";
  const std::size_t slash = path.rfind('/');
  if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) == "dori-launcher") return "binary";
  if (path.starts_with("/dev/")) return "gpu";
  for (const std::string_view part : {"nvidia", "libGL", "libEGL", "mesa"}) {
    if (path.find(part) != std::string_view::npos) return "gpu";
  }
  return "libs";
}

// Named totals in the order of their first appearance.
template <class T>
struct Totals {
  std::vector<std::pair<std::string, T>> list;
  void add(std::string_view name, T value) {
    // A linear search keeps the order of first appearance, which a map would lose.
    for (auto& [n, total] : list) {
      if (n == name) {
        total += value;
        return;
      }
    }
    list.emplace_back(std::string(name), value);
  }
};

std::uint64_t count_tasks() {
  std::error_code ec;
  std::uint64_t n = 0;
  // A listing error ends the count early, with what was counted so far.
  for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

}  // namespace

// Each mapping in smaps is a header line followed by its figures. The header sets the current
// category, and the Rss line below it is added to that category.
std::string memory_categories(std::string_view smaps) {
  Totals<std::uint64_t> totals;
  std::optional<std::string_view> current;
  while (!smaps.empty()) {
    const std::size_t end = smaps.find('\n');
    const std::string_view line = smaps.substr(0, end);
    smaps.remove_prefix(end == std::string_view::npos ? smaps.size() : end + 1);
    const std::vector<std::string_view> parts = fields(line);
    if (parts.empty()) continue;
    // A header starts with an address range such as 7f00-7f10. Figure lines start with a name
    // ending in a colon, which the second test keeps out.
    if (parts[0].find('-') != std::string_view::npos && !parts[0].ends_with(':')) {
      // The path is the sixth field, after range, permissions, offset, device and inode. Anonymous
      // mappings have none.
      current = category(parts.size() > 5 ? parts[5] : std::string_view());
      totals.add(*current, 0);
    } else if (current && parts[0] == "Rss:" && line.ends_with(" kB")) {
      // Cuts the four characters of "Rss:" and the three of " kB", so "Rss:   1234 kB" gives 1234.
      // An unreadable number counts as 0.
      const std::string_view value = dori::unicode_space::trim(line.substr(4, line.size() - 4 - 3));
      totals.add(*current, dori_ui::app::plus_decimal<std::uint64_t>(value).value_or(0));
    }
  }
  // Largest first. The stable sort leaves equal totals in order of appearance.
  std::stable_sort(totals.list.begin(), totals.list.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string out;
  for (const auto& [name, kb] : totals.list) {
    if (!out.empty()) out += ' ';
    // Divided only after summing, so small mappings are not each rounded away. A total of 2047 kB
    // shows as 1.
    out += name + "=" + std::to_string(kb / 1024);
  }
  return out;
}

// Threads with the same name are added together, in order of first appearance.
std::string cpu_ticks(const std::vector<std::string>& stats) {
  Totals<std::uint64_t> totals;
  for (const std::string& stat : stats) {
    const std::size_t open = stat.find('(');
    // A thread name may itself contain parentheses, so the last closing one ends it.
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::string name = stat.substr(open + 1, close - open - 1);
    // The result separates its pairs with spaces, so a name must not contain any.
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::vector<std::string_view> rest = fields(std::string_view(stat).substr(close + 1));
    std::uint64_t ticks = 0;
    // The fields after the name begin with the third of the stat line, so indexes 11 and 12 are
    // the 14th and 15th: user and system time in clock ticks.
    for (const std::size_t i : {std::size_t{11}, std::size_t{12}}) {
      if (i < rest.size()) ticks += dori_ui::app::plus_decimal<std::uint64_t>(rest[i]).value_or(0);
    }
    totals.add(name, ticks);
  }
  std::string out;
  for (const auto& [name, ticks] : totals.list) {
    if (!out.empty()) out += ' ';
    out += name + "=" + std::to_string(ticks);
  }
  return out;
}

void sample_memory(std::string_view label) {
  const std::string categories = memory_categories(read_whole("/proc/self/smaps"));
  // The drawing library keeps no glyph or GPU figures of its own: only the
  // toolkit's paint cache has bytes to show.
  mark_owned("mem " + std::string(label) + " " + categories + " |  | skia res=" +
             std::to_string(std::llround(static_cast<double>(dori_ui::perf::paint_cache_bytes()) / 1048576.0)) + " font=0 gpu=0/0 | threads=" +
             std::to_string(count_tasks()));
}

void sample_cpu() {
  std::vector<std::string> stats;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    std::string stat = read_whole(it->path() / "stat");
    // A thread can end between the listing and the read. Its empty text is skipped.
    if (!stat.empty()) stats.push_back(std::move(stat));
  }
  mark_owned("lag_cpu " + cpu_ticks(stats));
}

}  // namespace dori_launcher::perf
