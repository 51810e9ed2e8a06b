#include "dori/core/trusted_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"

namespace dori_core::trusted_files {
namespace {

namespace fs = std::filesystem;

// A save holds a file exclusively for one rename, a run's end for one
// removal: a lock that stays longer is another program's, and fails the
// step after a few seconds.
constexpr int kLockTries = 500;
constexpr auto kLockPause = std::chrono::milliseconds(10);
// How often a name that changes while it is being locked is opened again.
constexpr int kOpenTries = 16;
// A starting sandbox keeps trying for this long: on a busy machine a run of
// saves can each land between its open and its lock.
constexpr auto kHoldPatience = std::chrono::seconds(5);

bool is_trusted(std::string_view name) { return std::find(kNames.begin(), kNames.end(), name) != kNames.end(); }

dori::Error not_trusted(std::string_view name) {
  return dori::Error(std::string(name) + " is not a trusted profile file");
}

dori::Error not_regular(const std::string& name) {
  return dori::Error(name + " in the profile folder is not a regular file");
}

dori::Error keeps_changing(const std::string& name) {
  return dori::Error(name + " in the profile folder keeps changing");
}

bool is_regular(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Whether opening failed because a link or socket stands at the name.
bool is_no_file(const dori::Error& error) {
  return error.code == std::errc::too_many_symbolic_link_levels || error.code == std::errc::no_such_device_or_address;
}

// Takes an open-file-description lock of `type` on the whole of `fd`
// without waiting; false (errno EAGAIN or EACCES) when another description
// holds one in the way. A lock the description holds already is converted.
bool try_lock(int fd, short type) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool in_the_way() { return errno == EAGAIN || errno == EACCES; }

// A read lock on `fd`, waiting out another's exclusive one.
dori::Status read_lock(int fd, const std::string& name) {
  for (int i = 0; i < kLockTries; ++i) {
    if (try_lock(fd, F_RDLCK)) return dori::ok();
    if (!in_the_way()) return dori::Error::from_errno().wrap("locking " + name + " in the profile folder");
    dori::clock::sleep(kLockPause);
  }
  return dori::Error(name + " in the profile folder stays locked by another program");
}

// Whether `fd` is still the file named `name` in `dir`.
bool still_named(int dir, const std::string& name, int fd) {
  struct stat opened{};
  struct stat named{};
  return ::fstat(fd, &opened) == 0 && ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// What a save finds at a trusted file's name.
struct Found {
  enum class Kind { Missing, Other, File };
  Kind kind = Kind::Missing;
  // For a file: open for reading (and writing, when `writable`), read-locked.
  dori::UniqueFd file;
  bool writable = false;
};

// Opens the trusted file `name` in `dir` never through a link, with a read
// lock, and makes sure it is still the file at the name once locked. A file
// this user may not write is opened for reading only.
dori::Result<Found> open_locked(int dir, const std::string& name) {
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    bool writable = true;
    auto file = folder_io::open_beneath(dir, name, O_RDWR | O_NONBLOCK);
    if (!file && file.error().code == std::errc::permission_denied) {
      writable = false;
      file = folder_io::open_beneath(dir, name, O_RDONLY | O_NONBLOCK);
    }
    if (!file && file.error().code == std::errc::no_such_file_or_directory) return Found{};
    if (!file && is_no_file(file.error())) return Found{Found::Kind::Other, {}, false};
    if (!file) return file.error().wrap("opening " + name + " in the profile folder");
    if (!is_regular(file->get())) return Found{Found::Kind::Other, {}, false};
    if (auto locked = read_lock(file->get(), name); !locked) return locked.error();
    if (still_named(dir, name, file->get())) return Found{Found::Kind::File, std::move(*file), writable};
  }
  return keeps_changing(name);
}

// Whether nothing else holds the locked file: then, when it is writable,
// the caller has it to itself until it lets go. A sandbox's read lock (or a
// game's) keeps it shared.
dori::Result<bool> alone(const Found& found) {
  const int fd = found.file.get();
  if (found.writable) {
    if (try_lock(fd, F_WRLCK)) return true;
    if (in_the_way()) return false;
    return dori::Error::from_errno();
  }
  struct flock probe{};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return dori::Error::from_errno();
  return probe.l_type == F_UNLCK;
}

// A copy of the open file as `name` in `dir`, a megabyte at a time.
dori::Status copy_opened(int fd, int dir, const std::string& name) {
  constexpr std::uint64_t kPart = 1u << 20;
  auto copy = folder_io::NewFile::create(dir, name);
  if (!copy) return copy.error();
  for (std::uint64_t at = 0;;) {
    auto part = folder_io::read_range(fd, at, kPart);
    if (!part) return part.error();
    if (part->empty()) break;
    if (auto written = dori::write_all(copy->fd(), part->data(), part->size()); !written) return written;
    at += part->size();
  }
  if (::fsync(copy->fd()) != 0) return dori::Error::from_errno();
  return copy->commit(false);
}

// Before a save replaces a file that its reader cannot use (one of more
// than `limit` bytes is never read), a copy of it is kept as
// "{name}.broken-{millis}" with one WARN line: nothing the user had is lost
// silently. An empty trusted file counts as none.
void keep_if_unusable(int dir, const std::string& name, int fd, const std::function<bool(const std::string&)>& usable,
                      std::size_t limit) {
  if (!usable) return;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || st.st_size == 0) return;
  if (static_cast<std::uint64_t>(st.st_size) <= limit) {
    auto bytes = folder_io::read_opened(dori::UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)), name, limit);
    if (!bytes || bytes->empty() || usable(*bytes)) return;
  }
  const std::string aside = name + ".broken-" + std::to_string(dori::clock::now_millis());
  if (auto kept = copy_opened(fd, dir, aside); kept) {
    log_warn("Kept the unreadable " + name + " as " + aside + " before saving a new one");
  } else {
    log_warn("Couldn't keep the unreadable " + name + ": " + kept.error().message);
  }
}

// A new file beside `name` holding `bytes`, synced, not yet placed.
dori::Result<folder_io::NewFile> written_beside(int dir, const std::string& name, std::string_view bytes) {
  auto file = folder_io::NewFile::create(dir, name);
  if (!file) return file.error();
  if (auto written = dori::write_all(file->fd(), bytes.data(), bytes.size()); !written) return written.error();
  if (::fsync(file->fd()) != 0) return dori::Error::from_errno();
  return file;
}

// Writes `bytes` over the held file itself, so the sandbox's read-only bind
// of it stays. The full copy `copy` is beside it first: when the launcher
// dies half way, the new content is still there.
dori::Status write_in_place(const std::string& name, const Found& found, std::string_view bytes,
                            folder_io::NewFile& copy) {
  if (!found.writable) return dori::Error(name + " in the profile folder is read-only while a game holds it");
  const int fd = found.file.get();
  dori::Status done = ::lseek(fd, 0, SEEK_SET) == 0 ? dori::write_all(fd, bytes.data(), bytes.size())
                                                     : dori::Status(dori::Error::from_errno());
  if (done && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) done = dori::Error::from_errno();
  if (done && ::fsync(fd) != 0) done = dori::Error::from_errno();
  if (!done)
    return done.error().wrap("writing " + name + " in place (its new content is kept as " + copy.keep() + ")");
  return dori::ok();
}

}  // namespace

dori::Result<Held> hold(int dir, std::string_view name_view) {
  const std::string name(name_view);
  const auto patience = std::chrono::steady_clock::now() + kHoldPatience;
  for (int attempt = 0; attempt < kOpenTries || std::chrono::steady_clock::now() < patience; ++attempt) {
    Held held;
    auto file = folder_io::open_beneath(dir, name, O_RDONLY | O_NONBLOCK);
    if (!file && file.error().code == std::errc::no_such_file_or_directory) {
      file = folder_io::open_beneath(dir, name, O_RDONLY | O_CREAT | O_EXCL, 0666);
      if (!file && file.error().code == std::errc::file_exists) continue;
      if (!file) return file.error().wrap("creating " + name + " in the profile folder");
      held.created = true;
    }
    if (!file && is_no_file(file.error())) return not_regular(name);
    if (!file) return file.error().wrap("opening " + name + " in the profile folder");
    if (!is_regular(file->get())) return not_regular(name);
    if (auto locked = read_lock(file->get(), name); !locked) return locked.error();
    // A save may have replaced the name before the lock was taken.
    if (!still_named(dir, name, file->get())) continue;
    held.file = std::move(*file);
    return held;
  }
  return keeps_changing(name);
}

void remove_if_unused(int dir, std::string_view name_view) {
  const std::string name(name_view);
  auto found = open_locked(dir, name);
  if (!found || found->kind != Found::Kind::File) return;
  auto only = alone(*found);
  struct stat st{};
  if (only && *only && found->writable && ::fstat(found->file.get(), &st) == 0 && st.st_size == 0)
    ::unlinkat(dir, name.c_str(), 0);
}

dori::Result<std::string> read(const fs::path& profile, std::string_view name, std::size_t limit) {
  if (!is_trusted(name)) return not_trusted(name);
  files::PathLock lock(profile / name);
  return folder_io::read_beneath(profile, name, limit);
}

dori::Status write(const fs::path& profile, std::string_view name_view, std::string_view bytes,
                   const std::function<bool(const std::string&)>& usable, std::size_t limit) {
  if (!is_trusted(name_view)) return not_trusted(name_view);
  const std::string name(name_view);
  auto dir = folder_io::open_folder_beneath(profile, "", true);
  if (!dir) return dir.error();
  files::PathLock lock(profile / name);
  bool made = false;  // the empty file at the name is this save's
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    auto found = open_locked(dir->get(), name);
    if (!found) return found.error();
    if (found->kind == Found::Kind::Missing) {
      // An empty file first, locked as any other: a sandbox starting
      // meanwhile holds it before the save, which then writes it in place,
      // or waits for the save's lock and holds what it put there.
      auto file = folder_io::open_beneath(dir->get(), name, O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
      if (!file && file.error().code != std::errc::file_exists)
        return file.error().wrap("creating " + name + " in the profile folder");
      made = file.ok();
      continue;
    }
    if (found->kind == Found::Kind::File) keep_if_unusable(dir->get(), name, found->file.get(), usable, limit);
    // The new file is written and synced under the read lock alone: the
    // exclusive lock lasts for the rename, so a sandbox starting amid a run
    // of saves finds the file free to hold at almost any moment (with the
    // lock over the whole write, it lost to them again and again on a busy
    // machine).
    auto next = written_beside(dir->get(), name, bytes);
    dori::Status placed = next ? dori::ok() : dori::Status(next.error());
    if (next && found->kind == Found::Kind::File) {
      auto only = alone(*found);
      if (!only) return only.error().wrap("locking " + name + " in the profile folder");
      if (!*only) return write_in_place(name, *found, bytes, *next);
    }
    // Nothing else holds the file now, nor can until it is replaced (a file
    // this user may not write is only seen free).
    if (next) placed = next->commit();
    if (!placed && made && still_named(dir->get(), name, found->file.get())) ::unlinkat(dir->get(), name.c_str(), 0);
    return placed;
  }
  return keeps_changing(name);
}

dori::Status remove(const fs::path& profile, std::string_view name_view) {
  if (!is_trusted(name_view)) return not_trusted(name_view);
  const std::string name(name_view);
  auto dir = folder_io::open_folder_beneath(profile, "", false);
  if (!dir) return dir.error().code == std::errc::no_such_file_or_directory ? dori::ok() : dori::Status(dir.error());
  files::PathLock lock(profile / name);
  auto found = open_locked(dir->get(), name);
  if (!found) return found.error();
  if (found->kind == Found::Kind::Missing) return dori::ok();
  if (found->kind == Found::Kind::File) {
    auto only = alone(*found);
    if (!only) return only.error().wrap("locking " + name + " in the profile folder");
    if (!*only) {
      if (!found->writable) return dori::Error(name + " in the profile folder is read-only while a game holds it");
      if (::ftruncate(found->file.get(), 0) != 0 || ::fsync(found->file.get()) != 0) return dori::Error::from_errno();
      return dori::ok();
    }
  }
  if (::unlinkat(dir->get(), name.c_str(), 0) != 0 && errno != ENOENT) return dori::Error::from_errno();
  return dori::ok();
}

}  // namespace dori_core::trusted_files
