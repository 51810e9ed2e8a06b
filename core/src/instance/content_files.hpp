#pragma once
// The files of a profile's four content folders (mods, resourcepacks,
// shaderpacks, config) that an export or a duplicate carries: regular files
// only, links never followed, each folder opened once.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::instance::content_files {

namespace fs = std::filesystem;

inline constexpr const char* kFolders[] = {"mods", "resourcepacks", "shaderpacks", "config"};

struct File {
  fs::path relative;  // below its folder
  std::uint64_t size = 0;
};

struct Folder {
  std::string name;  // "mods" and so on
  fs::path path;     // as the profile names it
  std::shared_ptr<dori::UniqueFd> fd;
  fs::path root() const;  // a path naming the opened folder itself
  std::vector<File> files;
};

// A file left out by its identity (the export's own target).
using Skip = std::optional<std::pair<dev_t, ino_t>>;

// The folders of the profile folder that exist and are folders, not links,
// in the order above; each with its regular files in walk order (a folder's
// content right after it), links and other kinds left out. A folder that
// cannot be walked fails with the folder's path over the walk's failure.
dori::Result<std::vector<Folder>> list(const fs::path& profile_dir, const Skip& skip);

}  // namespace dori_core::instance::content_files
