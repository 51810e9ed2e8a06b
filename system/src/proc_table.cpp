#include "dori/system/proc_table.hpp"

#include <charconv>
#include <set>
#include <system_error>
#include <utility>

#include "dori/core/files/files.hpp"

namespace dori_system::proc_table {
namespace {

namespace fs = std::filesystem;

std::optional<pid_t> parse_pid(std::string_view text) {
  pid_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Plain reads: a process that ends meanwhile fails them with ESRCH, which a
// file stream would throw out of.
std::optional<std::string> read_whole(const fs::path& path) {
  auto bytes = dori_core::files::read_file(path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// The fourth field of /proc/N/stat: "pid (comm) state ppid ...". The command
// name may hold blanks and parentheses, so the fields after it are found
// from the last ")".
std::optional<pid_t> read_parent(const fs::path& dir) {
  auto stat = read_whole(dir / "stat");
  if (!stat) return std::nullopt;
  auto close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(*stat).substr(close + 1);
  // " S 1234 ..."
  auto state_start = rest.find_first_not_of(' ');
  if (state_start == std::string_view::npos) return std::nullopt;
  auto ppid_start = rest.find_first_not_of(' ', rest.find(' ', state_start));
  if (ppid_start == std::string_view::npos) return std::nullopt;
  auto ppid_end = rest.find(' ', ppid_start);
  return parse_pid(rest.substr(ppid_start, ppid_end == std::string_view::npos ? rest.npos : ppid_end - ppid_start));
}

std::vector<std::string> read_args(const fs::path& dir) {
  std::vector<std::string> args;
  auto cmdline = read_whole(dir / "cmdline");
  if (!cmdline) return args;
  std::string_view rest = *cmdline;
  while (!rest.empty()) {
    auto nul = rest.find('\0');
    args.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  return args;
}

}  // namespace

std::vector<Process> snapshot() {
  std::vector<Process> out;
  std::error_code ec;
  fs::directory_iterator it("/proc", ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto pid = parse_pid(it->path().filename().native());
    if (!pid) continue;
    const fs::path& dir = it->path();
    Process p;
    p.pid = *pid;
    p.parent = read_parent(dir);
    std::error_code link_ec;
    fs::path exe = fs::read_symlink(dir / "exe", link_ec);
    if (!link_ec) p.exe = std::move(exe);
    p.args = read_args(dir);
    // A process that ended while it was read has no stat line left.
    if (!p.parent && !fs::exists(dir, link_ec)) continue;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<pid_t> descendants(const std::vector<Process>& table, pid_t root) {
  std::vector<pid_t> out{root};
  std::set<pid_t> seen{root};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const pid_t parent = out[i];
    for (const Process& p : table) {
      if (p.parent != parent || p.pid == parent || !seen.insert(p.pid).second) continue;
      out.push_back(p.pid);
    }
  }
  return out;
}

}  // namespace dori_system::proc_table
