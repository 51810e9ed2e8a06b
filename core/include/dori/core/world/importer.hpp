#pragma once
// The worlds of a saves folder as their level.dat files describe them, and
// the folder work of bringing a world in from a folder or a zip file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::world::importer {

// One world folder as read from its level.dat.
struct WorldSummary {
  std::string folder;                        // the folder's name (invalid UTF-8 replaced)
  std::string name;                          // LevelName, else `folder`
  std::optional<std::filesystem::path> icon;  // {world}/icon.png when it is a regular file
  std::int64_t last_played = 0;              // epoch milliseconds; 0 when missing
  bool hardcore = false;
  std::uint8_t game_mode = 0;                // 0 Survival, 1 Creative, 2 Adventure, 3 Spectator

  bool operator==(const WorldSummary&) const = default;
};

// An inflated level.dat larger than this is not one.
inline constexpr std::uint64_t kMaxLevelBytes = 32u << 20;
// Folders of imports on their way in: "{}{}" with a random number.
inline constexpr std::string_view kImportPrefix = ".import-";

// LastPlayed (milliseconds since 1970-01-01 UTC) of the world's
// gzip-compressed level.dat, from its "Data" compound when it has one, as any
// numeric tag; nothing when the folder is a link, the file is missing,
// unreadable or has no such tag.
std::optional<std::int64_t> last_played(const std::filesystem::path& world);

// The world in that folder: nothing unless it is a folder, not a link, that
// holds a regular file level.dat of gzip-compressed NBT with a compound root.
// Keys come from the root's "Data" compound when present, else the root:
// LevelName (a string), GameType (any number as a 32-bit integer; outside 0
// to 3 it is 0), hardcore (the lowest byte of its integer value),
// LastPlayed. Only the numbers and strings of that compound are kept: lists,
// arrays and other compounds are read past, so any level.dat within
// kMaxLevelBytes costs no more memory than its keys.
std::optional<WorldSummary> world_summary(const std::filesystem::path& world);

// The readable worlds of a saves folder, most recently played first (ties
// keep the listing order); folders of imports still running or left behind
// are not worlds, nor are linked folders. Empty when the folder cannot be
// read or is a link.
std::vector<WorldSummary> list_worlds(const std::filesystem::path& saves);

// The folder that holds the world's level.dat: `folder` itself when it holds
// a regular file level.dat (links followed), else the holder of the
// shallowest regular file level.dat up to three levels below (links not
// followed; the first in walk order on a tie), skipping holders whose name
// starts with "__MACOSX". Nothing when there is none; a folder on the way
// that cannot be listed fails.
dori::Result<std::optional<std::filesystem::path>> find_world_root(const std::filesystem::path& folder);

// A free path in the saves folder for a world named `name`: "\/:*?"<>|"
// become "_", characters up to U+0020 are trimmed at both ends, and an
// empty, "." or ".." name becomes "Imported World"; when that is taken,
// "{} (2)", "{} (3)" and so on. Creates nothing.
std::filesystem::path unique_world_dir(const std::filesystem::path& saves, const std::string& name);

// Takes the first free path of the same sequence with `take` (which makes
// something at the path without replacing anything, failing with EEXIST
// when something is there): a taken name moves on to the next one, so two
// imports never end in one folder. Gives the path taken.
dori::Result<std::filesystem::path> take_world_dir(const std::filesystem::path& saves, const std::string& name,
                                                   const std::function<dori::Status(const std::filesystem::path&)>& take);

// Copies the tree below `source` into `destination` (made with its parents):
// folders and regular files, without session.lock files; links, FIFOs and
// devices are left out, and nothing is written through a link below
// `destination`. Stops at the first failure, leaving what it copied.
dori::Status copy_world(const std::filesystem::path& source, const std::filesystem::path& destination);

// What one zip may unpack to.
struct ImportLimits {
  std::uint64_t bytes = 16ull << 30;
  std::uint64_t entries = 1'000'000;
};

// Brings a world into the saves folder (made when missing) from a world
// folder or a .zip file, under a free name, without its session.lock; gives
// the new folder's name. A saves folder that is a link is refused ("saves is
// a symbolic link, which is not followed here"); the import works in the
// folder opened. A zip is unpacked into a ".import-{}" folder of the
// saves folder first, which goes again whatever happens; folders of that kind
// left by an earlier run go too. Blocking: for worker threads.
// A zip over the limits fails with "That zip is too big to be a world".
dori::Result<std::string> import_world(const std::filesystem::path& saves, const std::filesystem::path& source,
                                       const ImportLimits& limits = {});

}  // namespace dori_core::world::importer
