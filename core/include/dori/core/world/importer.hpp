#pragma once
// What the world import reads of a world folder.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace dori_core::world::importer {

// The long tag "LastPlayed" (milliseconds since 1970-01-01 UTC) of the
// world's gzip-compressed level.dat; nothing when the file is missing,
// unreadable or has no such tag.
std::optional<std::int64_t> last_played(const std::filesystem::path& world);

}  // namespace dori_core::world::importer
