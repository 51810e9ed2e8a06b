#pragma once
// The heap, garbage-collector and tuning flags that open a game's JVM
// argument list.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dori_core::memory {
struct MemoryPlan;
}

namespace dori_core::launch {

// The flags for the plan's heap and collector on a Java of `java_major`.
// `mods_dir` is the profile's mods folder (it may be missing).
std::vector<std::string> jvm_flags(const memory::MemoryPlan& plan, std::uint32_t java_major,
                                   const std::filesystem::path& mods_dir);

}  // namespace dori_core::launch
