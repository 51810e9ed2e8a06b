#pragma once
// Changes the system layer makes to the launcher settings.

#include <filesystem>
#include <string>
#include <vector>

#include "dori/result.hpp"

namespace dori_system::settings {

// Adds each check id not yet silenced to `silencedChecks`, in the order
// given, and saves the settings.
dori::Status silence_checks(const std::filesystem::path& data_dir, const std::vector<std::string>& ids);

}  // namespace dori_system::settings
