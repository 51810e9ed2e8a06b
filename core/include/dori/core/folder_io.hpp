#pragma once
// Files below a folder that another program may change meanwhile (a
// profile belongs to the game): every step down is opened with O_NOFOLLOW or
// openat2's RESOLVE_BENEATH, files are opened only when they are regular
// files, and moves never replace a file.

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::folder_io {

namespace fs = std::filesystem;

// Opens the folder `name` inside `parent`, never through a link; with
// `create` it is made first when missing (0777 before the mask).
dori::Result<dori::UniqueFd> open_subfolder(int parent, const std::string& name, bool create);
// Opens the folder below `root` that `parts` lead to, one step at a time;
// no parts give `root` itself again.
dori::Result<dori::UniqueFd> open_below(int root, std::span<const std::string> parts, bool create);

// Moves `from` in `from_dir` to `to` in `to_dir` unless `to` exists (-1 with
// EEXIST then). File systems without RENAME_NOREPLACE get a hard link,
// which never replaces either.
int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to);

// Opens a folder named by the caller; links in its path are followed.
dori::Result<dori::UniqueFd> open(const fs::path& path);
// A path that names the opened folder itself, whatever is renamed or linked
// meanwhile; for routines that take paths.
fs::path path_of(int dir);

// The status of `name` in `dir`; with `follow`, of what a link points at.
std::optional<struct stat> stat_at(int dir, const std::string& name, bool follow);
// Reads an opened file when it is a regular file of at most `limit` bytes;
// `label` names it in errors. Open it with O_NONBLOCK so a FIFO never waits.
dori::Result<std::string> read_opened(dori::UniqueFd fd, const std::string& label, std::size_t limit);
// Reads `name` in `dir` (AT_FDCWD: a path) when it is a regular file, not a
// link, FIFO or device; more than `limit` bytes are refused.
dori::Result<std::string> read_regular(int dir, const fs::path& name, std::size_t limit);

// Opens `relative` below the opened folder `root` with `flags` (O_CLOEXEC and
// O_NOFOLLOW added): no link is followed on the way and nothing outside
// `root` is reached (a ".." or absolute part is refused). With O_PATH a link
// in the last place is opened itself, which fstat tells.
dori::Result<dori::UniqueFd> open_beneath(int root, const fs::path& relative, int flags, unsigned mode = 0);

// Reads `relative` below the folder `root` when it is a regular file: no
// link is followed on the way and nothing outside `root` is reached (a ".."
// or absolute part is refused).
dori::Result<std::string> read_beneath(const fs::path& root, const fs::path& relative, std::size_t limit);
// Replaces `relative` below `root` atomically (a new temporary file beside
// it, synced, then renamed over it), making missing folders on the way;
// never through a link, never outside `root`.
dori::Status write_beneath(const fs::path& root, const fs::path& relative, const std::string& bytes,
                           unsigned mode = 0666);

// Moves `from` in `from_dir` to `{stem}{ext}` in `to_dir`, never replacing a
// file: when the name is taken, "{stem} (2){ext}", "{stem} (3){ext}" and so
// on are tried. Gives the name used.
dori::Result<std::string> move_keeping_both(int from_dir, const std::string& from, int to_dir, std::string_view stem,
                                            std::string_view ext);

}  // namespace dori_core::folder_io
