#pragma once
// The system check run before a game starts: memory, disk space, games
// already running, processor threads.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/system/proc_table.hpp"

namespace dori_core::instance {
struct Instance;
}

namespace dori_system::system_health {

struct Finding {
  std::string title;  // "Memory", "Disk space", "Already running" or "CPU"; also the id
  std::string detail;
  std::uint8_t level = 0;  // 0 fine, 1 worth knowing, 2 needs attention
};

// Where the measurements come from; tests replace them.
struct Probes {
  std::function<std::uint64_t()> total_memory_bytes;                          // 0 when unknown
  std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> free_disk_bytes;  // of an existing folder
  std::function<std::vector<proc_table::Process>()> processes;
  std::function<long()> online_processors;                                     // <= 0 when unknown
  std::function<std::vector<pid_t>()> our_games;                               // pids of running games

  // The real system: /proc/meminfo, statvfs, /proc, sysconf, the running-games list.
  static Probes system();
};

// Findings in the order Memory, Disk space, Already running, CPU, each only
// under its condition. Never fails; blocks for the process snapshot.
std::vector<Finding> check(const std::filesystem::path& data_dir, const dori_core::instance::Instance* profile);
std::vector<Finding> check(const std::filesystem::path& data_dir, const dori_core::instance::Instance* profile,
                           const Probes& probes);

}  // namespace dori_system::system_health
