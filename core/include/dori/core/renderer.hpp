#pragma once
// Which renderer a profile's game starts with.

#include <string>
#include <string_view>

namespace dori_core {
struct Env;
}

namespace dori_core::launch {

// "vulkan" or "opengl", from the client mod's Vulkan support, the choice
// stored in the profile folder, the game's renderer report and options.txt.
// Never fails: unreadable files count as absent.
std::string chosen_renderer(const Env& env, const std::string& profile_id, std::string_view mc_version);

}  // namespace dori_core::launch
