#pragma once
// Choosing the loader API mod build for a Minecraft version: builds are named
// "{numbers}+{Minecraft version}" and compared by their numbers.
// `ensure_loader_api` itself is declared in mods.hpp.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/modrinth/records.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::mods {

// Downloads a catalogue file to `path`, checked against the catalogue's
// SHA-1 and size: a file without an http(s) address or a SHA-1 is refused.
dori::Status download_catalogue_file(const Env& env, const modrinth::VersionFile& file,
                                     const std::filesystem::path& path);
// The same into `name` (one plain file name) in the opened folder `dir`,
// which another program may change (a profile's mods folder): the size is
// required too, the bytes go to a new file beside it that only replaces
// `name` once checked, and a failed download leaves `name` as it was.
dori::Status download_catalogue_file_at(const Env& env, const modrinth::VersionFile& file, int dir,
                                        const std::string& name);

// The numbers of a build text: the text before its first '+', split at '.';
// each piece gives its leading ASCII digits, or 0 when it has none or they
// do not fit 64 bits. "1.2-beta.3" gives 1, 2, 3.
std::vector<std::uint64_t> api_version_numbers(std::string_view text);

// The candidate when it is built for this Minecraft version (it ends with
// "+{mc_version}") and its numbers are greater (missing positions count as
// 0); otherwise the current text.
std::string newer_api_version(std::string_view current, std::string_view candidate, std::string_view mc_version);

}  // namespace dori_core::mods
