#pragma once
// A profile read fresh from its folder by id.

#include <filesystem>
#include <optional>
#include <string_view>

#include "dori/core/instance/instance.hpp"

namespace dori_launcher::app {

// The stored profile whose id equals `id` byte for byte, or nothing. Reads
// the profile records: small files.
std::optional<dori_core::instance::Instance> find_profile(const std::filesystem::path& data_root, std::string_view id);

}  // namespace dori_launcher::app
