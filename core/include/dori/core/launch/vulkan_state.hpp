#pragma once
// The renderer state file the game's client mod keeps in the game folder.

#include <filesystem>

namespace dori_core::launch {

// Rewrites {game_dir}/config/dori-vulkan-state.properties with every line
// that begins with "phase=" replaced by "phase=idle" and every line ending
// in "\n" alone. A missing file stays missing; failures are ignored.
void reset_vulkan_phase(const std::filesystem::path& game_dir);

}  // namespace dori_core::launch
