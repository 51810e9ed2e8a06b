#pragma once
// A profile's Fabric Loader pin (`fabric-loader.txt` in its folder) and the
// order of loader and mod version texts.

#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"

namespace dori_core::launch {

// {data}/instances/{id}/fabric-loader.txt. Pure path arithmetic: callers
// check the id with instance::is_valid_id first.
std::filesystem::path fabric_loader_file(const std::filesystem::path& data_dir, const std::string& profile_id);

// Whether the profile has a pin file, usable or not: a missing or empty one
// is none (an empty trusted file counts as none, see trusted_files), one that
// cannot be read counts as one.
bool has_fabric_loader_pin(const std::filesystem::path& data_dir, const std::string& profile_id);

// `a` compared with `b`. Text after the first "-" or "+" is dropped, the
// rest split at "."; each part counts as its leading ASCII digits (0 when
// there are none or they overflow 64 bits); missing parts count 0.
std::strong_ordering compare_loader_versions(std::string_view a, std::string_view b);

// The lowest loader a profile may pin.
inline constexpr std::string_view kLowestPinnedLoader = "0.19.3";

// Deletes the pin (a missing file is fine) when `chosen` is absent or equals
// `default_version`; otherwise creates the profile folder and writes `chosen`
// into the pin file. A profile id that is not a plain folder name fails.
dori::Status set_fabric_loader_pin(const std::filesystem::path& data_dir, const std::string& profile_id,
                                   const std::string& default_version, const std::optional<std::string>& chosen);

}  // namespace dori_core::launch

namespace dori_core::mods {

// Whether a loader version may stand in a pin file: it starts with an ASCII
// digit, holds only ASCII letters, digits, ".", "+" and "-", and is not
// below kLowestPinnedLoader.
bool usable_loader_pin(std::string_view pin);

// The profile's pinned loader when its pin file holds a usable one
// (trimmed). Otherwise (an unreadable file or an
// unusable profile id included) a copy of `default_version`. Never fails.
std::string pinned_fabric_loader(const std::filesystem::path& data_dir, const std::string& profile_id,
                                 const std::string& default_version);

}  // namespace dori_core::mods
