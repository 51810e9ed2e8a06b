#pragma once
// Files below a folder that another program may change meanwhile (a
// profile belongs to the game): every step down is opened with O_NOFOLLOW or
// openat2's RESOLVE_BENEATH, files are opened only when they are regular
// files, new files get a random name and are created with O_EXCL, and moves
// never replace a file unless asked to.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::folder_io {

namespace fs = std::filesystem;

// Opens the folder `name` inside `parent`, never through a link (a link
// there fails with ELOOP); with `create` it is made first when missing (0777
// before the mask).
dori::Result<dori::UniqueFd> open_subfolder(int parent, const std::string& name, bool create);
// Opens the folder below `root` that `parts` lead to, one step at a time;
// no parts give `root` itself again.
dori::Result<dori::UniqueFd> open_below(int root, std::span<const std::string> parts, bool create);
// Opens the folder `relative` below the folder `root` (`root` itself for an
// empty path); no link below `root` is followed, a ".." or absolute path is
// refused. With `create`, missing folders are made, `root` too.
dori::Result<dori::UniqueFd> open_folder_beneath(const fs::path& root, const fs::path& relative, bool create);
// Opens `folder` when its last step is a folder, not a link: its parent is
// the launcher's (a profile folder), the folder itself the game's. With
// `create` the missing folders are made.
dori::Result<dori::UniqueFd> open_last_step(const fs::path& folder, bool create);

// Moves `from` in `from_dir` to `to` in `to_dir` unless `to` exists (-1 with
// EEXIST then). File systems without RENAME_NOREPLACE get a hard link,
// which never replaces either.
int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to);

// Opens a folder named by the caller; links in its path are followed.
dori::Result<dori::UniqueFd> open(const fs::path& path);
// A path that names the opened folder itself, whatever is renamed or linked
// meanwhile; for routines that take paths.
fs::path path_of(int dir);
// The names in the opened folder, "." and ".." left out; an unreadable
// folder has none.
std::vector<std::string> names(int dir);

// The status of `name` in `dir`; with `follow`, of what a link points at.
std::optional<struct stat> stat_at(int dir, const std::string& name, bool follow);
// Reads an opened file when it is a regular file of at most `limit` bytes;
// `label` names it in errors. Open it with O_NONBLOCK so a FIFO never waits.
dori::Result<std::string> read_opened(dori::UniqueFd fd, const std::string& label, std::size_t limit);
// Reads `name` in `dir` (AT_FDCWD: a path) when it is a regular file, not a
// link, FIFO or device; more than `limit` bytes are refused. The one reader
// of a file the player picks or another program may have put in place.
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
// Opens the file `relative` below `root` with `flags` (O_WRONLY | O_CREAT |
// O_TRUNC for a log, say) when it is or becomes a regular file: no link is
// followed, a FIFO or device is refused without waiting for it, and with
// O_CREAT the missing folders on the way are made.
dori::Result<dori::UniqueFd> open_file_beneath(const fs::path& root, const fs::path& relative, int flags,
                                               unsigned mode = 0666);

// An opened regular file and its status.
struct RegularFile {
  dori::UniqueFd fd;
  struct stat st{};
  std::uint64_t size() const { return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0; }
};
// Opens `relative` below the opened folder `root` for reading when it is a
// regular file: no link is followed on the way or at the end, and a FIFO or
// device is refused without waiting for it (a ".." or absolute part too).
dori::Result<RegularFile> open_regular_beneath(int root, const fs::path& relative);
// Opens `name` in `dir` (AT_FDCWD: a path) for reading as read_regular
// does: a link in its last place is refused, a FIFO or device without
// waiting for it; the descriptor is left non-blocking, which changes nothing
// for a regular file.
dori::Result<RegularFile> open_regular_at(int dir, const fs::path& name);
// Opens the regular file `file` for reading when neither it nor its folder
// is a link: the folder's parent is the launcher's, the folder and the file
// another program's (a profile's logs/launcher_{id}.log).
dori::Result<RegularFile> open_regular_in_last_step(const fs::path& file);
// Reads up to `size` bytes of the opened file from `offset` on, in one
// buffer; fewer where the file ends.
dori::Result<std::string> read_range(int fd, std::uint64_t offset, std::uint64_t size);

// A file on its way to `name` in a folder: created under a random
// temporary name beside it with O_EXCL and O_NOFOLLOW, so nothing that
// stands in the folder is written through, and moved over `name` by
// commit(). A file never committed is removed again.
class NewFile {
 public:
  static dori::Result<NewFile> create(int dir, const std::string& name, unsigned mode = 0666);
  NewFile(NewFile&& other) noexcept = default;
  NewFile& operator=(NewFile&& other) noexcept;
  ~NewFile();

  int fd() const { return file_.get(); }
  // Closes the file and renames it to the name; with `replace` off an
  // existing file keeps its place (EEXIST).
  dori::Status commit(bool replace = true);
  // Leaves the file under its temporary name, for the user to find; gives
  // that name.
  std::string keep();

 private:
  NewFile(dori::UniqueFd dir, dori::UniqueFd file, std::string name, std::string temp);
  void discard();

  dori::UniqueFd dir_;
  dori::UniqueFd file_;
  std::string name_;
  std::string temp_;
};

// Replaces `name` in `dir` atomically: a NewFile written, synced and moved
// over it.
dori::Status write_at(int dir, const std::string& name, std::string_view bytes, unsigned mode = 0666);
// Replaces `relative` below `root` the same way, making missing folders
// (`root` too); never through a link, never outside `root`.
dori::Status write_beneath(const fs::path& root, const fs::path& relative, std::string_view bytes,
                           unsigned mode = 0666);
// Copies the regular file `source` (a path of the launcher's, or one the
// player picked: links followed, a FIFO or device refused without waiting)
// to `name` in `dir` through a NewFile; the copy keeps the source's
// permission bits. With `replace` off a file already named so stays and the
// copy fails (EEXIST); with `sync` the copy is on disk before it takes the
// name, so a crash never leaves a short file there. A source of more than
// `limit` bytes, by its status or by what reading it gives, fails with
// std::errc::file_too_large and leaves nothing behind.
dori::Status copy_file_at(const fs::path& source, int dir, const std::string& name, bool replace = true,
                          bool sync = false, std::uint64_t limit = UINT64_MAX);
// Copies the regular file `relative` below `source_root` to the same place
// below `target_root`: no link is followed on either side (a link or a
// special file is refused), the missing folders below `target_root` are
// made, and the copy goes through a NewFile with the source's permission
// bits.
dori::Status copy_beneath(const fs::path& source_root, const fs::path& relative, const fs::path& target_root);
// The same to `target_relative` below `target_root`; with `replace` off a
// file already there stays and the copy fails with EEXIST.
dori::Status copy_beneath(const fs::path& source_root, const fs::path& relative, const fs::path& target_root,
                          const fs::path& target_relative, bool replace);
// Removes `name` in `dir`: a file or link itself, or a folder with all it
// holds, never following a link. A missing name counts as removed. With
// `strict` the first failure ends it; without, what cannot be removed stays
// (a folder that cannot be listed is still a failure).
dori::Status remove_at(int dir, const std::string& name, bool strict = true);

// Before a save replaces `name` in `dir` when a reader could not use it,
// the old file is moved aside as "{name}.broken-{millis}" with one WARN line
// (`label` names it there), so nothing the user had is lost silently. A
// file of more than `limit` bytes is unusable without being read. An error
// when it could not be moved: the caller then writes nothing over it.
dori::Status set_aside_if_unusable(int dir, const std::string& name, const std::string& label,
                                   const std::function<bool(const std::string& bytes)>& usable,
                                   std::size_t limit = static_cast<std::size_t>(-1));
// Moves `name` in `dir` aside as "{name}.broken-{millis}" (with "-{n}"
// after it when that is taken), never over another file; gives the new
// name.
dori::Result<std::string> set_aside(int dir, const std::string& name);

// Moves `from` in `from_dir` to `{stem}{ext}` in `to_dir`, never replacing a
// file: when the name is taken, "{stem} (2){ext}", "{stem} (3){ext}" and so
// on are tried. Across file systems the file is copied, synced, given the
// free name and only then removed where it was. Gives the name used.
dori::Result<std::string> move_keeping_both(int from_dir, const std::string& from, int to_dir, std::string_view stem,
                                            std::string_view ext);

}  // namespace dori_core::folder_io
