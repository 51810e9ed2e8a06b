#pragma once
// The background work of the installed list's lookups: identifying unknown
// files by their SHA-1, the details of an unrecorded jar, a row's author
// line and a project's newer version. Each call blocks on files or the
// catalogue: worker threads only. None reports an error to the user.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/modrinth/records.hpp"

namespace dori_launcher::screens::instance::packs {

// The catalogue's project type of a content kind: "mod", "resourcepack" or
// "shader".
std::string_view project_type(dori_core::instance::ContentKind kind);

enum class Identified { Some, NothingFound, Failed };

// Looks the files (in fill order) up by SHA-1 and records those the
// catalogue knows for the profile, each under its name without
// ".disabled". Of several files with the same contents only the last is
// looked up; unreadable files are skipped. Failed: a catalogue request
// failed (the caller hands the files over again later).
Identified identify_files(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& data_dir,
                          const std::string& profile_id, dori_core::instance::ContentKind kind);

// What an unrecorded jar's fabric.mod.json says of it: each text trimmed,
// absent when blank or holding an unfilled "${" placeholder.
struct JarDetails {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> version;
  std::optional<std::string> icon;  // the icon entry's bytes, at most kIconBytes
};
inline constexpr std::size_t kIconBytes = 2'000'000;

// Nothing when the jar or its fabric.mod.json can't be read.
std::optional<JarDetails> jar_details(const std::filesystem::path& jar);

// The author line of names: "A, B" below three, else "A, B +{rest}".
std::string author_line(const std::vector<std::string>& names);
// The user name of the first "owner" (any letter case), else of the first
// member; empty when that name is missing or blank.
std::string owner_name(const std::vector<dori_core::modrinth::TeamMember>& members);

// The jar's own authors; without them, the project's owner from the
// catalogue (remembered per project for the process, a failure as the
// empty text); empty without a project.
std::string lookup_author(const std::filesystem::path& jar, const std::optional<std::string>& project_id);

// The newest version of `versions` (catalogue order) that fits the profile
// and is newer than the installed one; none when there is none.
std::optional<dori_core::modrinth::ProjectVersion> newer_version(
    const std::vector<dori_core::modrinth::ProjectVersion>& versions, std::string_view project_type,
    std::string_view game_version, const std::optional<std::string>& installed_id);

// Asks the catalogue for the project's Fabric versions for the game version
// and picks the newer one; a failed request counts as no versions.
std::optional<dori_core::modrinth::ProjectVersion> find_update(const std::string& project_id,
                                                               const std::string& game_version,
                                                               const std::optional<std::string>& installed_id,
                                                               dori_core::instance::ContentKind kind);

}  // namespace dori_launcher::screens::instance::packs
