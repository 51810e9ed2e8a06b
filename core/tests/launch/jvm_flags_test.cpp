/*
 * Pins the argument list that jvm_flags builds from a memory plan, a Java major and a mods folder.
 * Two tests compare the whole list in order, one for G1 and one for ZGC. The others change heap
 * size, memory mode, Java version or folder contents and look up single flags through has() and
 * value_of(). Since the list's order is fixed by the first two, the rest can search it without
 * caring about positions.
 */
#include "dori/core/launch/jvm_flags.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/core/memory.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori_core::launch::jvm_flags;
using dori_core::memory::MemoryPlan;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// The floor appears as -Xms1365m. The soft maximum shows up only when ZGC is in use, so the G1
// list has no trace of 1280. The fields not set here keep their defaults, and tests switch on
// use_zgc, low_memory or roomier_heap themselves.
MemoryPlan g1_plan(std::int64_t heap) {
  MemoryPlan p;
  p.heap_mb = heap;
  p.heap_floor_mb = 1365;
  p.soft_max_heap_mb = 1280;
  return p;
}

bool has(const std::vector<std::string>& args, const std::string& flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

// The value of the first argument that starts with `prefix`, "" when none.
std::string value_of(const std::vector<std::string>& args, const std::string& prefix) {
  for (const auto& a : args)
    if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
  return "";
}

TEST(JvmFlags, WholeG1BlockInOrder) {
  // The mods folder is never created, so the list ends without the dynamic agent flag.
  TempDir dir;
  const std::vector<std::string> expected = {
      "-Xmx4096m", "-Xms1365m", "-XX:MetaspaceSize=192m",
      "-XX:+UseG1GC", "-XX:MaxGCPauseMillis=15", "-XX:+UnlockExperimentalVMOptions",
      "-XX:G1NewSizePercent=20", "-XX:G1MaxNewSizePercent=50", "-XX:G1ReservePercent=20",
      "-XX:G1HeapRegionSize=8M", "-XX:G1MixedGCCountTarget=4", "-XX:InitiatingHeapOccupancyPercent=15",
      "-XX:G1RSetUpdatingPauseTimePercent=5", "-XX:+ParallelRefProcEnabled", "-XX:G1PeriodicGCInterval=30000",
      "-XX:MinHeapFreeRatio=10", "-XX:MaxHeapFreeRatio=30", "-XX:+ExplicitGCInvokesConcurrent",
      "-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow",
      "-XX:ReservedCodeCacheSize=512m", "-XX:+UseNUMA",
  };
  EXPECT_EQ(jvm_flags(g1_plan(4096), 21, dir / "mods"), expected);
}

TEST(JvmFlags, WholeZgcBlockInOrder) {
  TempDir dir;
  // This jar is what adds the dynamic agent flag at the end of the list.
  write_file(dir / "mods" / "vivururaze-dori.jar", "jar");
  MemoryPlan p = g1_plan(6144);
  // On Java 25 ZGC comes without -XX:+ZGenerational, and the G1 tuning flags, the free ratios
  // among them, are left out.
  p.use_zgc = true;
  p.soft_max_heap_mb = 1400;
  const std::vector<std::string> expected = {
      "-Xmx6144m", "-Xms1365m", "-XX:MetaspaceSize=192m",
      "-XX:+UseZGC", "-XX:SoftMaxHeapSize=1400m",
      "-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow", "-XX:+UseCompactObjectHeaders",
      "-XX:ReservedCodeCacheSize=512m", "-XX:+UseNUMA", "-XX:+EnableDynamicAgentLoading",
  };
  EXPECT_EQ(jvm_flags(p, 25, dir / "mods"), expected);
}

TEST(JvmFlags, G1SizesFollowTheHeap) {
  struct Case {
    std::int64_t heap;
    std::string new_percent, max_new_percent, region;
  };
  // The two limits fall on different sides of 8192. The region size grows just above a boundary:
  // 4096 gives 8M and 4097 gives 16M, 8192 still 16M and 8193 gives 32M. The percentages already
  // switch at 8192 itself, so that heap pairs 30 and 40 with the 16M region.
  const std::vector<Case> cases = {
      {1024, "20", "50", "8M"},  {4096, "20", "50", "8M"},  {4097, "20", "50", "16M"},
      {8191, "20", "50", "16M"}, {8192, "30", "40", "16M"}, {8193, "30", "40", "32M"},
      {16384, "30", "40", "32M"},
  };
  for (const Case& c : cases) {
    auto args = jvm_flags(g1_plan(c.heap), 21, "/nonexistent/mods");
    SCOPED_TRACE(c.heap);
    EXPECT_EQ(value_of(args, "-XX:G1NewSizePercent="), c.new_percent);
    EXPECT_EQ(value_of(args, "-XX:G1MaxNewSizePercent="), c.max_new_percent);
    EXPECT_EQ(value_of(args, "-XX:G1HeapRegionSize="), c.region);
  }
}

TEST(JvmFlags, LowMemoryWinsOverARoomierHeap) {
  struct Case {
    bool low, roomier;
    std::string min_free, max_free, interval;
    bool dedup;
  };
  // The last two rows are equal, which shows that roomier_heap changes nothing once low_memory is
  // set. On its own it raises just the two free ratios; the shorter interval and string
  // deduplication belong to low memory.
  const std::vector<Case> cases = {
      {false, false, "10", "30", "30000", false},
      {false, true, "40", "70", "30000", false},
      {true, false, "5", "20", "15000", true},
      {true, true, "5", "20", "15000", true},
  };
  for (const Case& c : cases) {
    MemoryPlan p = g1_plan(4096);
    p.low_memory = c.low;
    p.roomier_heap = c.roomier;
    auto args = jvm_flags(p, 17, "/nonexistent/mods");
    SCOPED_TRACE(testing::Message() << "low " << c.low << " roomier " << c.roomier);
    EXPECT_EQ(value_of(args, "-XX:MinHeapFreeRatio="), c.min_free);
    EXPECT_EQ(value_of(args, "-XX:MaxHeapFreeRatio="), c.max_free);
    EXPECT_EQ(value_of(args, "-XX:G1PeriodicGCInterval="), c.interval);
    EXPECT_EQ(has(args, "-XX:+UseStringDeduplication"), c.dedup);
  }
}

// A JVM refuses to start when it is given a -XX flag it doesn't know, so each flag must be kept
// from versions that lack it.
TEST(JvmFlags, JavaVersionDecidesWhichFlagsExist) {
  TempDir dir;
  write_file(dir / "mods" / "vivururaze-dori.jar", "jar");
  struct Case {
    std::uint32_t major;
    bool zgc_plan;
    bool zgc, generational, periodic, code_cache, compact, agent;
  };
  // The rows sit on both sides of each change. ZGC is honoured from 15 and gets the generational
  // flag on 21 and 22 but not on 23. The periodic interval needs G1 and at least 12, the code
  // cache and NUMA flags start at 17, the agent flag at 21 and compact headers at 25.
  const std::vector<Case> cases = {
      {8, false, false, false, false, false, false, false},
      {11, false, false, false, false, false, false, false},
      {12, false, false, false, true, false, false, false},
      {14, true, false, false, true, false, false, false},  // ZGC asked, too old: G1
      {15, true, true, false, false, false, false, false},
      {16, false, false, false, true, false, false, false},
      {17, false, false, false, true, true, false, false},
      {20, false, false, false, true, true, false, false},
      {21, true, true, true, false, true, false, true},
      {22, true, true, true, false, true, false, true},
      {23, true, true, false, false, true, false, true},
      {24, false, false, false, true, true, false, true},
      {25, false, false, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    MemoryPlan p = g1_plan(4096);
    p.use_zgc = c.zgc_plan;
    auto args = jvm_flags(p, c.major, dir / "mods");
    SCOPED_TRACE(testing::Message() << "Java " << c.major << (c.zgc_plan ? " ZGC" : " G1"));
    EXPECT_EQ(has(args, "-XX:+UseZGC"), c.zgc);
    EXPECT_EQ(has(args, "-XX:+UseG1GC"), !c.zgc);
    EXPECT_EQ(has(args, "-XX:SoftMaxHeapSize=1280m"), c.zgc);
    EXPECT_EQ(has(args, "-XX:+ZGenerational"), c.generational);
    if (c.generational) {
      auto zgc = std::find(args.begin(), args.end(), "-XX:+UseZGC");
      // Makes sure that something follows the ZGC flag before the next line reads it.
      ASSERT_NE(zgc + 1, args.end());
      EXPECT_EQ(*(zgc + 1), "-XX:+ZGenerational");
    }
    EXPECT_EQ(!value_of(args, "-XX:G1PeriodicGCInterval=").empty(), c.periodic);
    EXPECT_EQ(has(args, "-XX:ReservedCodeCacheSize=512m"), c.code_cache);
    EXPECT_EQ(has(args, "-XX:+UseNUMA"), c.code_cache);
    EXPECT_EQ(has(args, "-XX:+UseCompactObjectHeaders"), c.compact);
    EXPECT_EQ(has(args, "-XX:+EnableDynamicAgentLoading"), c.agent);
  }
}

TEST(JvmFlags, DynamicAgentNeedsTheHelperJarAsARegularFile) {
  TempDir dir;
  EXPECT_FALSE(has(jvm_flags(g1_plan(4096), 21, dir / "mods"), "-XX:+EnableDynamicAgentLoading"));
  // A folder that bears the jar's name exists but isn't a regular file, so it doesn't turn the
  // flag on.
  fs::create_directories(dir / "mods" / "vivururaze-dori.jar");
  EXPECT_FALSE(has(jvm_flags(g1_plan(4096), 21, dir / "mods"), "-XX:+EnableDynamicAgentLoading"));
  // Links the game put there count for nothing: in the jar's place or the folder's.
  write_file(dir / "elsewhere" / "vivururaze-dori.jar", "jar");
  fs::create_directories(dir / "linked");
  fs::create_symlink(dir / "elsewhere" / "vivururaze-dori.jar", dir / "linked" / "vivururaze-dori.jar");
  EXPECT_FALSE(has(jvm_flags(g1_plan(4096), 21, dir / "linked"), "-XX:+EnableDynamicAgentLoading"));
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked-mods");
  EXPECT_FALSE(has(jvm_flags(g1_plan(4096), 21, dir / "linked-mods"), "-XX:+EnableDynamicAgentLoading"));
  // The same folder that was refused through a link counts when it is given directly. This shows
  // that the links caused the refusals above, not the jar.
  EXPECT_TRUE(has(jvm_flags(g1_plan(4096), 21, dir / "elsewhere"), "-XX:+EnableDynamicAgentLoading"));
}

}  // namespace
