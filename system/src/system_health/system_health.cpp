#include "dori/system/system_health/system_health.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/memory.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/game/game.hpp"
#include "dori/utf8.hpp"

namespace dori_system::system_health {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMiB = 1024 * 1024;

std::uint64_t meminfo_total_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemTotal:") return kb * 1024;
  }
  return 0;
}

std::optional<std::uint64_t> statvfs_free(const fs::path& folder) {
  struct statvfs st{};
  if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

std::vector<pid_t> running_game_pids() {
  std::vector<pid_t> pids;
  for (const auto& game : game::running_games()) pids.push_back(game->process->pid());
  return pids;
}

// The nearest folder that exists, walking up from `start`.
std::optional<fs::path> nearest_existing(fs::path p) {
  for (;;) {
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
    if (!p.has_parent_path() || p.parent_path() == p) return std::nullopt;
    p = p.parent_path();
  }
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool runs_minecraft(const proc_table::Process& p) {
  if (!p.exe) return false;
  if (lower(dori::utf8::lossy(p.exe->string())).find("java") == std::string::npos) return false;
  std::string cmd;
  for (const auto& a : p.args) {
    if (!cmd.empty()) cmd += ' ';
    cmd += dori::utf8::lossy(a);
  }
  for (const char* main : {"net.minecraft.client.main.Main", "net.fabricmc.loader.impl.launch.knot.KnotClient",
                           "cpw.mods.bootstraplauncher"})
    if (cmd.find(main) != std::string::npos) return true;
  return false;
}

std::string gb(std::int64_t mb, unsigned decimals) {
  return dori_core::memory::format_number(static_cast<double>(mb) / 1024.0, decimals);
}

}  // namespace

Probes Probes::system() {
  Probes p;
  p.total_memory_bytes = meminfo_total_bytes;
  p.free_disk_bytes = statvfs_free;
  p.processes = proc_table::snapshot;
  p.online_processors = [] { return ::sysconf(_SC_NPROCESSORS_ONLN); };
  p.our_games = running_game_pids;
  return p;
}

std::vector<Finding> check(const fs::path& data_dir, const dori_core::instance::Instance* profile) {
  return check(data_dir, profile, Probes::system());
}

std::vector<Finding> check(const fs::path& data_dir, const dori_core::instance::Instance* profile,
                           const Probes& probes) {
  auto settings = dori_core::settings::Settings::load(data_dir);

  std::int64_t installed_mb = static_cast<std::int64_t>(probes.total_memory_bytes() / kMiB);
  if (installed_mb < 1) installed_mb = 8192;

  auto plan = dori_core::memory::plan(data_dir, profile, settings, installed_mb, -1);

  fs::path disk_at = data_dir;
  if (profile != nullptr && profile->id && dori_core::instance::is_valid_id(*profile->id))
    disk_at = dori_core::instance::dir(data_dir, *profile->id);
  std::optional<std::int64_t> free_disk_mb;
  if (auto folder = nearest_existing(disk_at)) {
    if (auto bytes = probes.free_disk_bytes(*folder)) free_disk_mb = static_cast<std::int64_t>(*bytes / kMiB);
  }

  std::vector<pid_t> ours = probes.our_games();
  const std::int64_t our_count = static_cast<std::int64_t>(ours.size());
  ours.push_back(::getpid());
  std::int64_t others = 0;
  for (const auto& p : probes.processes()) {
    if (std::find(ours.begin(), ours.end(), p.pid) != ours.end()) continue;
    if (runs_minecraft(p)) ++others;
  }

  long threads = probes.online_processors();
  if (threads <= 0) threads = 1;

  std::vector<Finding> findings;
  if (plan.warning) {
    findings.push_back({"Memory", *plan.warning, 2});
  } else {
    findings.push_back({"Memory", gb(plan.heap_mb, 1) + " GB for the game, ? GB free of " + gb(installed_mb, 0) + " GB.", 0});
  }

  if (free_disk_mb) {
    std::int64_t mb = *free_disk_mb;
    if (mb < 1024)
      findings.push_back({"Disk space",
                          "Only " + gb(mb, 1) +
                              " GB free - worlds can get corrupted when the disk fills up while saving. Free some space first.",
                          2});
    else if (mb < 4096)
      findings.push_back({"Disk space", gb(mb, 1) + " GB free - getting low.", 1});
    else
      findings.push_back({"Disk space", gb(mb, 0) + " GB free.", 0});
  }

  if (our_count + others > 0) {
    std::string count;
    if (our_count > 0 && others > 0)
      count = std::to_string(our_count) + " from Dori and " + std::to_string(others) + " from other launchers";
    else if (our_count > 0)
      count = std::to_string(our_count) + " from Dori";
    else
      count = std::to_string(others) + " from another launcher";
    findings.push_back({"Already running", "Minecraft is already running (" + count + ").", 1});
  }

  if (threads < 3)
    findings.push_back({"CPU", std::to_string(threads) + " CPU threads - pick the Performance mode in-game for steadier FPS.", 1});

  return findings;
}

}  // namespace dori_system::system_health
