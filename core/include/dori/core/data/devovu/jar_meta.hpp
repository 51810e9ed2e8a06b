#pragma once
// What an imported mod jar's fabric.mod.json says: its id, and whether its
// "minecraft" dependency admits a game version. The jar's whole metadata is
// modinfo::read_fabric_mod_value.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dori_core::data::devovu {

// The metadata's "id" as text (a string, number or boolean); nothing without
// metadata, an id, or with a null id.
std::optional<std::string> fabric_mod_id(const std::filesystem::path& jar);

// Whether the jar's depends.minecraft admits `version`. A jar that states
// nothing admits every version. The requirement is read loosely, token by
// token: leading comparison signs only mark a token, "1.20.x" and ">=1.20"
// both admit 1.20 and its 1.20.* releases, "~1.20.1" admits 1.20 too, and any
// "*" admits everything.
bool supports_game_version(const std::filesystem::path& jar, std::string_view version);

}  // namespace dori_core::data::devovu
