#pragma once
// The data folder, profile-independent paths and small file operations.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::files {

namespace fs = std::filesystem;

// {HOME}/.dado-divovu, or {HOME}/.dado-divovu-dev with the dev flag. An unset
// HOME gives the relative folder.
fs::path data_root(bool dev);
// The data folder in use: the dev switch moves only the default folder.
fs::path data_dir(const Env& env);
// {game data folder}/gamedata/versions/{version}/client.jar
fs::path client_jar_path(const fs::path& game_data_dir, const std::string& version);

// Creates the env's data folder with `config`, `profiles` and `capes`, then
// the `logs` folder of the data folder in use.
dori::Status ensure_data_dirs(const Env& env);

// Creates the parent folders, then writes the file in place (not atomic).
dori::Status write_creating_dirs(const fs::path& path, std::string bytes);
// Writes through a unique sibling temporary file and a rename, with retries
// for permission-denied renames; records the write in the file-state registry.
// A rename still refused fails the write and leaves the file as it was.
// Temporary files of this path left by processes that no longer run go first.
dori::Status write_atomic(const fs::path& path, std::string bytes);

inline constexpr std::uint64_t kNoDepthLimit = std::numeric_limits<std::uint64_t>::max();
// The path, then (depth first) everything below it down to `depth` levels.
// Symbolic links are listed but never entered.
dori::Result<std::vector<fs::path>> walk(const fs::path& path, std::uint64_t depth);
// Removes a file, link or empty folder; a missing path counts as removed.
dori::Status remove_any(const fs::path& path);
// Removes a whole tree; without `strict` failures are skipped.
dori::Status remove_tree(const fs::path& path, bool strict);
// Copies one entry (a folder as an empty folder) over whatever is at target.
dori::Status copy_entry(const fs::path& source, const fs::path& target);
// The last component when it is a normal name; "" for "", "/", "." or "..".
std::string file_name_string(const fs::path& path);
// The path as a player reads it: the home folder ($HOME) at its start
// written as "~", and invalid UTF-8 replaced.
std::string shown_path(const fs::path& path);
// One plain file name that stays in its folder: not empty, not "." or "..",
// without '/', '\' or NUL.
bool is_plain_name(std::string_view name);

// The available bytes of the file system that holds `path` or its nearest
// existing parent; nothing when no parent exists or it cannot be asked.
std::optional<std::uint64_t> available_space(fs::path path);

// Creates a folder with its missing parents (0777 before the mask).
dori::Status create_dirs(const fs::path& path);
// Reads a whole file.
dori::Result<std::string> read_file(const fs::path& path);
// The sibling temporary name of the JSON file form: the target with its
// extension replaced by "tmp{pid}" (theme.json -> theme.tmp4711).
fs::path sibling_temp_path(const fs::path& target);
// Writes through `sibling_temp_path` and a rename, creating the parent
// folders; `mode` is the temporary file's permission bits. A failed write or
// rename removes the temporary file; temporary files of this path left by
// processes that no longer run go first.
dori::Status write_via_sibling_temp(const fs::path& target, const std::string& bytes, unsigned mode = 0666);
// Writes `temp` (synced) and renames it over `target`; a failed write or
// rename removes `temp`. The folder must exist.
dori::Status write_through_temp(const fs::path& target, const fs::path& temp, const std::string& bytes,
                                unsigned mode = 0666);

}  // namespace dori_core::files

namespace dori_core::files {

// A process-wide lock per file path. Savers of a configuration file hold it
// for the write; callers that load, change and save hold it across all three
// so that two read-modify-write sequences never interleave. Recursive, so a
// holder may call the saver. A path's entry lasts while the lock is held or
// awaited.
class PathLock {
 public:
  explicit PathLock(const fs::path& path);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  void* slot_;
};

// Before a save replaces a file that a reader could not use, the old file is
// moved aside as "{file}.broken-{millis}" with one WARN line, so nothing the
// user had is lost silently. `usable` tells whether the bytes read fine; a
// file of more than `limit` bytes is unusable unread. A missing file is left
// alone. An error when it could not be moved: the caller then writes
// nothing over it.
dori::Status set_aside_if_unusable(const fs::path& path, const std::function<bool(const std::string& bytes)>& usable,
                                   std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace dori_core::files
