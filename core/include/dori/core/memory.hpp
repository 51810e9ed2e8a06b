#pragma once
// The memory plan: how much Java heap a game gets, which collector it runs
// and why, plus the small folder measurements the plan is made from.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_core::instance {
struct Instance;
}
namespace dori_core::settings {
struct Settings;
}

namespace dori_core::memory {

enum class ReserveStatus {
  OffForProfile,
  HeapSetByArguments,
  NotNeededWithZgc,
  TooLittleRam,
  FreeMemoryUnknown,
};

// All amounts are MB.
struct MemoryPlan {
  ReserveStatus reserve = ReserveStatus::FreeMemoryUnknown;
  std::vector<std::string> reasons;
  std::optional<std::string> warning;
  std::int64_t heap_mb = 0;
  std::int64_t heap_floor_mb = 0;
  std::int64_t soft_max_heap_mb = 0;
  bool use_zgc = false;
  bool automatic = false;
  bool roomier_heap = false;
  bool low_memory = false;
};

// Never fails; unreadable inputs count as absent. `profile` may be null;
// `free_mb` of 0 or less means the free memory is not known.
MemoryPlan plan(const std::filesystem::path& data_dir, const instance::Instance* profile,
                const settings::Settings& settings, std::int64_t installed_mb, std::int64_t free_mb);
// MB the game needs outside the heap.
std::int64_t profile_estimate(const std::filesystem::path& data_dir, const instance::Instance* profile);
// Sets the plan's `reserve` from the profile and the launch's extra JVM args.
void reserve_status(MemoryPlan& plan, std::int64_t installed_mb, const instance::Instance& profile,
                    const std::vector<std::string>& extra_args);
std::string_view reserve_status_text(ReserveStatus status);
// True when the token sets the Java heap or RAM size.
bool is_memory_option(std::string_view token);
// The GB figure form: half away from zero on the shortest decimal text,
// `decimals` 0 or 1.
std::string format_number(double value, unsigned decimals);

// These measure the game's folders: a link, in the folder's own place or in
// it, is never followed and counts as nothing.
// Entries whose name ends in ".jar"; 0 when the folder cannot be read.
std::uint64_t count_jars(const std::filesystem::path& folder);
// Entries of any kind; 0 when the folder cannot be read.
std::uint64_t count_entries(const std::filesystem::path& folder);
// The renderDistance of the profile folder's options.txt, 12 when none.
std::int64_t render_distance(const std::filesystem::path& profile_folder);
// Bytes of all regular files below the folder.
std::uint64_t folder_size(const std::filesystem::path& folder);

// The online processor count comes from sysconf unless a test replaces it;
// a negative count means it cannot be read. Returns the previous source
// (nullptr restores sysconf).
using ProcessorCountFn = long (*)();
ProcessorCountFn set_processor_count_source(ProcessorCountFn source);

}  // namespace dori_core::memory
