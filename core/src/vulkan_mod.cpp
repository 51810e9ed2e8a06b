#include "dori/core/vulkan_mod.hpp"

namespace dori_core::mods {

// The client mod jar is not read yet, so no version has Vulkan support.
bool vulkan_mod_patch(const Env& /*env*/, std::string_view /*mc_version*/) { return false; }

}  // namespace dori_core::mods
