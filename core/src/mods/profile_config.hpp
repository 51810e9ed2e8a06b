#pragma once
// Where the launcher keeps its own state inside a profile, and how much of a
// mod's configuration file it reads.

#include <cstddef>
#include <string>

namespace dori_core::mods::detail {

// {profile}/config/dado-divovu
inline const std::string kStateFolder[] = {"config", "dado-divovu"};
inline constexpr std::size_t kMaxConfigBytes = 4 << 20;

}  // namespace dori_core::mods::detail
