#pragma once
// Vulkan support of the client mod.

#include <string_view>

namespace dori_core {
struct Env;
}

namespace dori_core::mods {

// Whether the client mod jar for the Minecraft version carries Vulkan support.
bool vulkan_mod_patch(const Env& env, std::string_view mc_version);

}  // namespace dori_core::mods
