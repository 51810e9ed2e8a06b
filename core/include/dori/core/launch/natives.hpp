#pragma once
// The profile's natives folder: emptied before each start and filled from
// the natives jars of this system.

#include <cstdint>
#include <filesystem>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::launch {

// Empties `natives_dir` (or, when a file in it stays in use, picks a fresh
// sibling "{name}-{millis}"), then downloads and unpacks the natives jars of
// the version JSON's and the loader profile's library entries into it.
// Returns the folder filled.
dori::Result<std::filesystem::path> extract_natives(const Env& env, const std::filesystem::path& natives_dir,
                                                    const Json& version_libraries, const Json& loader_libraries);

// What one natives jar may unpack to: far above any real one, far below a
// full disk.
inline constexpr std::uint64_t kMaxUnpackedBytes = 512ull << 20;

// Writes every regular file entry of the jar into `folder` under its
// relative name. Folder entries, META-INF/, links, devices and names that are
// absolute, hold a backslash or drive letter, or whose ".." steps climb above
// the folder are skipped. A link already standing in the folder is never
// followed: writing through one fails. Fails when the entries unpack to more
// than `max_bytes` (the file being written is removed).
dori::Status extract_jar(const std::filesystem::path& jar, const std::filesystem::path& folder,
                         std::uint64_t max_bytes = kMaxUnpackedBytes);

}  // namespace dori_core::launch
