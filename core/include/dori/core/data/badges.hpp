#pragma once
// The OG badge state in config/og-badge.json: whether the service found the
// player eligible, whether the player was thanked, and whether the player
// shows the badge. A flag is true for JSON true or the text "true" in any
// letter case; anything else, a missing key or file, is false.

#include <filesystem>
#include <string>

#include "dori/result.hpp"

namespace dori_core::data::badges {

// The flag "use": the player shows the OG badge instead of the normal one.
bool og_in_use(const std::filesystem::path& data_dir);
// The flag "eligible".
bool og_eligible(const std::filesystem::path& data_dir);
// The flag "thanked".
bool og_thanked(const std::filesystem::path& data_dir);
// Whether the player wears the OG badge: "eligible" and "use" both set,
// from one read of the file.
bool og_worn(const std::filesystem::path& data_dir);
// Sets one flag and writes the file as compact JSON: "use", "eligible" and
// "thanked" first, in that order, then a key of another name when that is
// the one set. Other keys of the old file are not kept.
dori::Status save_og(const std::filesystem::path& data_dir, const std::string& key, bool value);

}  // namespace dori_core::data::badges
