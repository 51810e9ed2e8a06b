/*
 * Turns a memory plan and a Java major into the JVM options for the game. The heap limits come
 * first, then either the ZGC or the G1 set, then options shared by both. Version checks guard the
 * newer options, because a JVM refuses to start on an option it does not know.
 */
#include "dori/core/launch/jvm_flags.hpp"

#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "dori/core/folder_io.hpp"
#include "dori/core/memory.hpp"

namespace dori_core::launch {

std::vector<std::string> jvm_flags(const memory::MemoryPlan& plan, std::uint32_t java_major,
                                   const std::filesystem::path& mods_dir) {
  const std::int64_t heap = plan.heap_mb;
  std::vector<std::string> out = {
      "-Xmx" + std::to_string(heap) + "m",
      "-Xms" + std::to_string(plan.heap_floor_mb) + "m",
      "-XX:MetaspaceSize=192m",
  };

  // ZGC left its experimental state in Java 15; with an older Java the plan's wish is ignored and
  // G1 is used.
  if (plan.use_zgc && java_major >= 15) {
    out.emplace_back("-XX:+UseZGC");
    // Generational mode has to be requested in 21 and 22 and is the default from 23 on.
    if (java_major == 21 || java_major == 22) out.emplace_back("-XX:+ZGenerational");
    out.push_back("-XX:SoftMaxHeapSize=" + std::to_string(plan.soft_max_heap_mb) + "m");
  } else {
    // The limits differ at the edge: a heap of exactly 8192 MB counts as big but still gets 16M
    // regions, and 32M starts at 8193.
    const bool big = heap >= 8192;
    const char* region = heap <= 4096 ? "8M" : heap <= 8192 ? "16M" : "32M";
    out.emplace_back("-XX:+UseG1GC");
    out.emplace_back("-XX:MaxGCPauseMillis=15");
    // Has to precede the experimental G1 options below, such as G1NewSizePercent, or the JVM
    // rejects them.
    out.emplace_back("-XX:+UnlockExperimentalVMOptions");
    out.push_back(std::string("-XX:G1NewSizePercent=") + (big ? "30" : "20"));
    out.push_back(std::string("-XX:G1MaxNewSizePercent=") + (big ? "40" : "50"));
    out.emplace_back("-XX:G1ReservePercent=20");
    out.push_back(std::string("-XX:G1HeapRegionSize=") + region);
    out.emplace_back("-XX:G1MixedGCCountTarget=4");
    out.emplace_back("-XX:InitiatingHeapOccupancyPercent=15");
    out.emplace_back("-XX:G1RSetUpdatingPauseTimePercent=5");
    out.emplace_back("-XX:+ParallelRefProcEnabled");
    if (java_major >= 12)
      out.emplace_back(plan.low_memory ? "-XX:G1PeriodicGCInterval=15000" : "-XX:G1PeriodicGCInterval=30000");
    // low_memory wins when roomier_heap is set as well. The lower ratios make the JVM give unused
    // heap back sooner.
    const char* min_free = plan.low_memory ? "5" : plan.roomier_heap ? "40" : "10";
    const char* max_free = plan.low_memory ? "20" : plan.roomier_heap ? "70" : "30";
    out.push_back(std::string("-XX:MinHeapFreeRatio=") + min_free);
    out.push_back(std::string("-XX:MaxHeapFreeRatio=") + max_free);
    if (plan.low_memory) out.emplace_back("-XX:+UseStringDeduplication");
    out.emplace_back("-XX:+ExplicitGCInvokesConcurrent");
  }

  out.emplace_back("-XX:+PerfDisableSharedMem");
  out.emplace_back("-XX:-OmitStackTraceInFastThrow");
  if (java_major >= 25) out.emplace_back("-XX:+UseCompactObjectHeaders");
  if (java_major >= 17) {
    out.emplace_back("-XX:ReservedCodeCacheSize=512m");
    out.emplace_back("-XX:+UseNUMA");
  }
  if (java_major >= 21) {
    // The helper jar as it stands in the game's folder, never through a link.
    auto mods = folder_io::open_last_step(mods_dir, false);
    // A mods folder that cannot be opened, a missing jar or anything but a regular file just
    // leaves the option out.
    const auto st = mods ? folder_io::stat_at(mods->get(), "vivururaze-dori.jar", false) : std::nullopt;
    if (st && S_ISREG(st->st_mode)) out.emplace_back("-XX:+EnableDynamicAgentLoading");
  }
  return out;
}

}  // namespace dori_core::launch
