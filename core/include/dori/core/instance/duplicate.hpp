#pragma once
// A new profile made from another one under a new name.

#include <filesystem>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/result.hpp"

namespace dori_core::instance {

// A copy of `source` named `name` with a new id and creation time: the game
// version, icon, memory values, Java arguments and the keys "sandbox",
// "reserveMemory" and "lowMemory" (a confined profile's copy stays
// confined); the regular files of mods, resourcepacks, shaderpacks and
// config, and icon.png. Links are never followed. A copy that fails removes
// its folder again. Blocks on the disk.
dori::Result<Instance> duplicate(const std::filesystem::path& data_dir, const Instance& source,
                                 const std::string& name);

}  // namespace dori_core::instance
