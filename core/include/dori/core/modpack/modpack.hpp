#pragma once
// Modrinth modpacks (.mrpack): reading the index and installing a pack's
// files and override trees into a profile.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

struct zip;  // libzip's archive (zip_t)

namespace dori_core {
struct Env;
}

namespace dori_core::modpack {

namespace fs = std::filesystem;

// Text keys to text values in file order.
using TextMap = nlohmann::ordered_map<std::string, std::string>;

// One entry of `files` in modrinth.index.json.
struct MrpackFile {
  std::string path;                          // inside the profile, "/" separated
  std::optional<TextMap> hashes;             // "sha1", "sha512" -> hex digest
  std::optional<TextMap> env;                // "client", "server" -> requirement
  std::optional<std::vector<std::string>> downloads;
  std::optional<std::int64_t> file_size;
};

// modrinth.index.json.
struct MrpackIndex {
  Json format_version;  // as read; null when missing
  std::optional<std::string> game;
  std::optional<std::string> version_id;
  std::optional<std::string> name;
  std::optional<std::string> summary;
  std::vector<MrpackFile> files;
  std::optional<TextMap> dependencies;  // "minecraft", "fabric-loader" ... -> version
};

// Bounds on what one pack may make the launcher read or write.
struct Limits {
  std::size_t index_bytes = 16ull << 20;        // modrinth.index.json
  std::uint64_t override_bytes = 4ull << 30;    // all override entries of one call together
};

struct ZipDiscard {
  void operator()(::zip* archive) const;
};
using ZipArchive = std::unique_ptr<::zip, ZipDiscard>;

// Opens a regular file as a ZIP archive; the file system's error when it
// cannot be opened, the ZIP reader's when it is no archive.
dori::Result<ZipArchive> open_zip(const fs::path& path);

// The pack's index. Fails with "Not a valid .mrpack file - missing
// modrinth.index.json" when the entry is missing, else with the read or
// JSON reader's error.
dori::Result<MrpackIndex> read_mrpack(const fs::path& path, const Limits& limits = {});

// The "id" string of the jar's fabric.mod.json; nothing for anything else.
std::optional<std::string> jar_mod_id(const fs::path& jar);
std::optional<std::string> jar_mod_id(std::string_view jar_bytes);

// The components of a plain relative path ("mods/a.jar"): nothing when it is
// empty, absolute, has an empty, "." or ".." component, a backslash, a NUL
// or a drive letter.
std::optional<std::vector<std::string>> plain_parts(std::string_view relative);
// `base` joined with a plain relative path; nothing for any other path.
std::optional<fs::path> safe_join(const fs::path& base, std::string_view relative);
// The path with ".disabled" appended to its last component.
fs::path disabled_path(const fs::path& path);

struct InstallResult {
  std::optional<std::string> name;  // the index's name
  std::size_t installed = 0;
  std::size_t skipped = 0;
};

using Progress = std::function<void(double fraction)>;

// Adds the pack's client files and override trees to the profile
// {data}/instances/{profile_id}. Never replaces or deletes what the profile
// has; writes no record. Downloads are checked against their SHA-1, else
// their SHA-512; a pack naming a download with neither is refused before
// anything is written. `progress` runs on the calling thread.
dori::Result<InstallResult> install_mrpack(const Env& env, const std::string& profile_id, const fs::path& mrpack,
                                           const Progress& progress, const Limits& limits = {});

// Writes every file entry whose name starts with `prefix` below `destination`,
// replacing files that stand there. Files written before a failure stay.
dori::Status extract_overrides(const fs::path& mrpack, const fs::path& destination, std::string_view prefix,
                               const Limits& limits = {});

}  // namespace dori_core::modpack
