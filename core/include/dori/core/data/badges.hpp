#pragma once
// The OG badge state in config/og-badge.json: whether the service found the
// player eligible, whether the player was thanked, and whether it is used.

#include <filesystem>
#include <string>

#include "dori/result.hpp"

namespace dori_core::data::badges {

// The boolean "eligible"; false when the file or the member is missing.
bool og_eligible(const std::filesystem::path& data_dir);
// The boolean "thanked".
bool og_thanked(const std::filesystem::path& data_dir);
// Sets one member ("use", "eligible" or "thanked"), keeping the others.
dori::Status save_og(const std::filesystem::path& data_dir, const std::string& key, bool value);

}  // namespace dori_core::data::badges
