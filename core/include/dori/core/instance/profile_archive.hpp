#pragma once
// The profile archive: a ZIP file with a profile's mods, resource packs,
// shader packs and configuration, plus dori-profile.json, and its import as
// a new profile.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/instance/instance.hpp"
#include "dori/result.hpp"

namespace dori_core::instance {

// dori-profile.json: the game version and the memory and Java settings.
struct ExportedMetadata {
  std::optional<std::string> mc_version;
  std::optional<std::int32_t> ram_min_mb;
  std::optional<std::int32_t> ram_max_mb;
  std::optional<std::string> extra_jvm_args;

  bool operator==(const ExportedMetadata&) const = default;

  static ExportedMetadata of(const Instance& profile);
  // The file form: pretty, absent values left out ("{}" when none), escaped.
  std::string to_text() const;
  // An object of the four keys or an array of at most four values in key
  // order; null counts as unset. Nothing when the text or a value does not fit.
  static std::optional<ExportedMetadata> parse(std::string_view text);
};

}  // namespace dori_core::instance

namespace dori_core::instance::archive {

inline constexpr std::string_view kMetadataEntry = "dori-profile.json";

// Bounds on what one import may unpack, so that a crafted archive cannot
// fill the disk or the memory. All members together may unpack to
// `expansion` times the archive's size (at least `expansion_floor_bytes`),
// never more than `total_bytes`.
struct Limits {
  std::uint64_t entry_bytes = 4ull << 30;             // one member
  std::uint64_t total_bytes = 32ull << 30;            // all members together
  std::uint64_t expansion = 200;
  std::uint64_t expansion_floor_bytes = 64ull << 20;
  std::uint64_t metadata_bytes = 1ull << 20;          // dori-profile.json
  std::uint64_t entries = 200'000;                    // members in the archive
};

// Where an entry lands below the profile folder ("mods/a.jar"), or nothing
// when it is skipped: folders, the metadata, unsafe names, other content.
std::optional<std::string> target_for(std::string_view entry_name);

// Writes the profile's archive to `target`: "dori-profile.json", then every
// regular file below mods, resourcepacks, shaderpacks and config (walk
// order, Deflate, dated 1980-01-01). Links are never followed and the
// target itself is left out. The archive is written as
// "{target}.part-{random}" and renamed over the target at the end; on
// failure the part file goes again.
dori::Status write(const std::filesystem::path& data_dir, const Instance& profile, const std::filesystem::path& target);

// Unpacks the archive into a new profile named `name` and saves its record.
// Java arguments in the archive are not taken over: they would run on the
// next Play. A failed import removes the new profile folder again.
dori::Result<Instance> import(const std::filesystem::path& data_dir, const std::filesystem::path& archive_path,
                              const std::string& name, const Limits& limits = {});

}  // namespace dori_core::instance::archive
