#pragma once
// The mods of a folder as metadata records, and what their depends and breaks
// entries say about a version of another mod.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::mods {

// The "*.jar" (enabled) and "*.jar.disabled" (disabled) files of the folder,
// sorted by name, that are regular files themselves: a link is passed over,
// so nothing outside the folder is read; a link in the folder's place, like
// a missing or unreadable folder, gives nothing.
std::vector<modinfo::ModInfoPtr> scan_regular_mods(const std::filesystem::path& folder);
// A file of a content folder (a profile's mods, say) opened as it stands
// there: the folder never through a link, the file no link either and
// opened with O_NONBLOCK, so a FIFO never waits.
struct ContentFile {
  dori::UniqueFd folder;
  dori::UniqueFd file;
  std::string name;
  // A path naming the opened file itself, for readers that take paths.
  std::filesystem::path path() const;
};
// The file `path` names when it is a regular file; none otherwise.
std::optional<ContentFile> open_content_file(const std::filesystem::path& path);

// Whether a `depends` value accepts the version: a string or a non-empty list
// must match; anything else accepts every version.
bool dependency_accepts(const Json& value, std::string_view version);
// Appends the `depends` value stored under `id` in the record, then in its
// nested records, depth first.
void depends_on(const modinfo::ModInfo& mod, std::string_view id, std::vector<Json>& out);
// Whether the record (or a jar nested in it) declares the version broken.
bool breaks_version(const modinfo::ModInfo& mod, std::string_view id, std::string_view version);
// Whether every enabled mod of the list accepts this version of `id`.
bool version_suits(const std::vector<modinfo::ModInfoPtr>& mods, std::string_view id, std::string_view version);
// The same for the mods of the folder.
bool version_suits_mods(const std::filesystem::path& folder, std::string_view id, std::string_view version);

}  // namespace dori_core::mods
