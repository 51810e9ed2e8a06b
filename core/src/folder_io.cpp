/*
 * Reads, writes, copies, moves and removes files relative to opened folders, so that links below a
 * root are refused instead of followed. Relative paths are first split into plain names, then
 * opened by openat2 or by a walk from folder to folder. New content goes to a temporary file
 * beside its target and gets the final name by a rename, so a reader never finds it half written
 * under that name. Many helpers report through errno, so it has to be read or saved before another
 * system call is made.
 */
#include "dori/core/folder_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <openssl/rand.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/files/detail.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/guards.hpp"

namespace dori_core::folder_io {
namespace {

// The last number rename_to_free_name tries before it gives up with EEXIST.
constexpr int kMaxNumberedNames = 1000;
// How many random names NewFile::create tries while each is already taken.
constexpr int kTemporaryNameTries = 16;
// What of a target's name its temporary name carries, so that the
// temporary name stays within the system's 255 bytes.
constexpr std::size_t kNameInTemporary = 200;
// The block size of a copy and the largest single request of read_range.
constexpr std::size_t kCopyBlock = 64 * 1024;

// The plain names of a relative path ("." left out); nothing for an
// absolute path or one with "..". An empty path has no names.
std::optional<std::vector<std::string>> plain_parts(const fs::path& relative) {
  // An absolute path would drop the root, since root / relative then yields the absolute path
  // alone.
  if (relative.is_absolute()) return std::nullopt;
  std::vector<std::string> parts;
  for (const fs::path& part : relative) {
    const std::string& name = part.native();
    // A trailing slash gives an empty last part, so "a/./b/" becomes the names "a" and "b".
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    parts.push_back(name);
  }
  return parts;
}

// The names leading to a file: at least one.
std::optional<std::vector<std::string>> file_parts(const fs::path& relative) {
  auto parts = plain_parts(relative);
  if (!parts || parts->empty()) return std::nullopt;
  return parts;
}

dori::Error outside(const fs::path& relative) { return dori::Error(relative.string() + " is not a path inside its folder"); }

// Opens `name` in the folder that `parts` lead to below `root`: openat2
// refuses links and escapes in one call; kernels without it are walked one
// step at a time with O_NOFOLLOW.
dori::UniqueFd open_in(int root, const std::vector<std::string>& parts, int flags, unsigned mode) {
  std::string relative;
  for (const auto& part : parts) relative += (relative.empty() ? "" : "/") + part;
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC | O_NOFOLLOW);
  // openat2 fails with EINVAL on a mode without a creating flag, where openat would ignore it.
  how.mode = (flags & O_CREAT) ? mode : 0;
  // O_NOFOLLOW covers the last name only; these flags extend the refusal of links to every step of
  // the path.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
  // Only a missing system call leads to the walk below. Any other failure is final and leaves its
  // errno for the caller, since the empty descriptor carries no reason.
  if (fd >= 0 || errno != ENOSYS) return dori::UniqueFd(static_cast<int>(fd));
  auto folder = open_below(root, std::span(parts).first(parts.size() - 1), false);
  if (!folder) return dori::UniqueFd();
  return dori::UniqueFd(::openat(folder->get(), parts.back().c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode));
}

// 16 random hexadecimal digits.
std::string random_hex() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    // Never a predictable name: the kernel's pool when OpenSSL fails.
    for (std::size_t filled = 0; filled < sizeof bytes;) {
      const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
      // The call may deliver fewer bytes than asked or be interrupted, so only what arrived is
      // counted and the rest is asked for again.
      if (n > 0) filled += static_cast<std::size_t>(n);
    }
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0f];
  }
  return out;
}

// A size limit as the errors name it: whole MiB or KiB, else bytes.
std::string size_text(std::size_t bytes) {
  // Zero is a multiple of everything and would read "0 MiB", so it is left for the bytes line.
  // 1572864 is no whole number of MiB and reads "1536 KiB".
  if (bytes != 0 && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes != 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// "{label} is larger than {limit}", with the system's code for it: what a
// read or a copy past its cap fails with.
dori::Error larger_than(const std::string& label, std::uint64_t limit) {
  return dori::Error(dori::ErrorKind::Other, label + " is larger than " + size_text(static_cast<std::size_t>(limit)),
                     std::make_error_code(std::errc::file_too_large));
}

// The names in the opened folder, "." and ".." left out.
dori::Result<std::vector<std::string>> list(int dir) {
  // A fresh open of the folder has its own reading position. A duplicate of `dir` would share one
  // with it, and a second listing would begin where the first ended.
  dori::UniqueFd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* stream = listing ? ::fdopendir(listing.get()) : nullptr;
  if (stream == nullptr) return dori::Error::from_errno();
  (void)listing.release();  // the stream closes it
  std::vector<std::string> out;
  // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
  // them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") out.emplace_back(name);
  }
  // Saved before closedir, which may change errno.
  const int failure = errno;
  ::closedir(stream);
  if (failure != 0) return dori::Error::from_errno(failure);
  return out;
}

// read_opened without its guard note: for the readers that made theirs.
dori::Result<std::string> read_all(dori::UniqueFd fd, const std::string& label, std::size_t limit) {
  // An empty descriptor reports whatever errno holds, so that must still be the reason of the
  // failed open.
  if (!fd) return dori::Error::from_errno();
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(st.st_mode)) return dori::Error(label + " is not a regular file");
  // Refuses early by the stated size. The size can be wrong or grow, so the loop below counts the
  // real bytes too.
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) return larger_than(label, limit);
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dori::Error::from_errno();
    if (n == 0) break;
    // Written as a subtraction because the text never exceeds the limit, while a sum could
    // overflow with a very large one. With a limit of 100000, a first block of 65536 leaves room
    // for 34464 bytes.
    if (static_cast<std::size_t>(n) > limit - out.size()) return larger_than(label, limit);
    out.append(block, static_cast<std::size_t>(n));
  }
  return out;
}

// open_regular_at without its guard note: O_NONBLOCK so that a FIFO cannot
// hold the open, O_NOFOLLOW to refuse a link.
dori::Result<RegularFile> open_at(int dir, const fs::path& name) {
  RegularFile file{dori::UniqueFd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))};
  // The status is taken from the opened descriptor, not from the name, so it describes the very
  // file that will be read even if the name is given to another one.
  if (!file.fd || ::fstat(file.fd.get(), &file.st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(file.st.st_mode)) return dori::Error(name.filename().string() + " is not a regular file");
  return file;
}

// open_regular_beneath without its guard note.
dori::Result<RegularFile> open_regular(int root, const fs::path& relative) {
  auto parts = file_parts(relative);
  if (!parts) return outside(relative);
  // Unlike open_at, this refuses a link in every step of the path, not just in the last.
  RegularFile file{open_in(root, *parts, O_RDONLY | O_NONBLOCK, 0)};
  if (!file.fd || ::fstat(file.fd.get(), &file.st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(file.st.st_mode)) return dori::Error(relative.string() + " is not a regular file");
  return file;
}

}  // namespace

dori::Result<dori::UniqueFd> open_subfolder(int parent, const std::string& name, bool create) {
  // An entry that exists is accepted for now; if it is a file or a link, the open below fails on
  // it.
  if (create && ::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return dori::Error::from_errno();
  dori::UniqueFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd) return fd;
  // Kept because the look at the entry makes another system call, which may overwrite errno.
  const int failure = errno;
  // This look only serves the message: the open has already refused the entry.
  if (const auto st = stat_at(parent, name, false); st && S_ISLNK(st->st_mode)) {
    return dori::Error(dori::ErrorKind::Io, name + " is a symbolic link, which is not followed here",
                       std::make_error_code(std::errc::too_many_symbolic_link_levels));
  }
  return dori::Error::from_errno(failure);
}

dori::Result<dori::UniqueFd> open_below(int root, std::span<const std::string> parts, bool create) {
  // The duplicate leaves the caller its own descriptor, and it is also the result when there are
  // no parts.
  dori::UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!folder) return dori::Error::from_errno();
  for (const std::string& part : parts) {
    auto sub = open_subfolder(folder.get(), part, create);
    if (!sub) return sub.error();
    // The opened child doesn't need its parent's descriptor, so each step can replace the one
    // before.
    folder = std::move(*sub);
  }
  return folder;
}

// Links are refused only below `root`. The path of the root itself is opened as usual and may lead
// through links.
dori::Result<dori::UniqueFd> open_folder_beneath(const fs::path& root, const fs::path& relative, bool create) {
  auto parts = plain_parts(relative);
  if (!parts) return outside(relative);
  // The root itself is the caller's: made like any folder of the launcher.
  if (create) {
    if (auto made = files::create_dirs(root); !made) return made.error();
  }
  auto top = open(root);
  // Without parts the root is the result; a failed open of the root is passed on by the same line.
  if (!top || parts->empty()) return top;
  return open_below(top->get(), *parts, create);
}

// Follows links up to the parent but not in the last name: for "/data/game/mods", "/data/game" may
// contain links while "mods" must be a real folder.
dori::Result<dori::UniqueFd> open_last_step(const fs::path& folder, bool create) {
  const std::string name = files::file_name_string(folder);
  if (name.empty()) return dori::Error(folder.string() + " names no folder");
  fs::path parent = folder.parent_path();
  // A bare name such as "mods" has no parent path and is looked up in the working directory.
  if (parent.empty()) parent = ".";
  if (create) {
    if (auto made = files::create_dirs(parent); !made) return made.error();
  }
  auto top = open(parent);
  if (!top) return top.error();
  return open_subfolder(top->get(), name, create);
}

// Gives 0, or -1 with errno set. The test for an existing target is part of the rename or link
// itself, so no other process can take the name between a check and the move.
int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // For file systems or kernels without the flag. The file has both names until the old one is
  // removed, so it is never without one. Linux makes no hard links to folders, so this way serves
  // files only.
  if (::linkat(from_dir, from, to_dir, to, 0) != 0) return -1;
  ::unlinkat(from_dir, from, 0);
  return 0;
}

// Doesn't check the type: whatever the flags can open may come back, unlike with open_regular and
// open_file_beneath.
dori::Result<dori::UniqueFd> open_beneath(int root, const fs::path& relative, int flags, unsigned mode) {
  auto parts = plain_parts(relative);
  if (!parts) return outside(relative);
  dori::UniqueFd fd = open_in(root, *parts, flags, mode);
  if (!fd) return dori::Error::from_errno();
  return fd;
}

// Follows links, since this opens the starting point that the guarded steps then go down from.
dori::Result<dori::UniqueFd> open(const fs::path& path) {
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return dori::Error::from_errno();
  return fd;
}

// The path leads to the opened folder even after that folder was renamed, but only while the
// descriptor stays open in this process.
fs::path path_of(int dir) { return fs::path("/proc/self/fd") / std::to_string(dir); }

// A folder that can't be listed looks like an empty one here. Callers that must tell the two apart
// use list.
std::vector<std::string> names(int dir) { return list(dir).value_or(std::vector<std::string>{}); }

// Gives nothing on every failure, not only for a missing entry. Without `follow` a link is
// described itself, not its target.
std::optional<struct stat> stat_at(int dir, const std::string& name, bool follow) {
  struct stat st{};
  if (::fstatat(dir, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

dori::Result<std::string> read_opened(dori::UniqueFd fd, const std::string& label, std::size_t limit) {
  dori::thread::note_blocking("folder_io::read_opened", label);
  return read_all(std::move(fd), label, limit);
}

dori::Result<std::string> read_regular(int dir, const fs::path& name, std::size_t limit) {
  dori::thread::note_blocking("folder_io::read_regular", name.native());
  // Goes to open_at and read_all directly, so one read leaves one guard note rather than three.
  auto file = open_at(dir, name);
  if (!file) return file.error();
  return read_all(std::move(file->fd), name.filename().string(), limit);
}

dori::Result<RegularFile> open_regular_at(int dir, const fs::path& name) {
  dori::thread::note_blocking("folder_io::open_regular_at", name.native());
  return open_at(dir, name);
}

dori::Result<std::string> read_beneath(const fs::path& root, const fs::path& relative, std::size_t limit) {
  // The guard note is made in there. Without O_CREAT no folder is made on the way.
  auto file = open_file_beneath(root, relative, O_RDONLY);
  if (!file) return file.error();
  return read_all(std::move(*file), relative.string(), limit);
}

dori::Result<RegularFile> open_regular_beneath(int root, const fs::path& relative) {
  dori::thread::note_blocking("folder_io::open_regular_beneath", relative.native());
  return open_regular(root, relative);
}

// Refuses links in the last folder and in the file, not above them: for "/data/mods/a.jar",
// "/data" is opened as usual and "mods/a.jar" without following links.
dori::Result<RegularFile> open_regular_in_last_step(const fs::path& file) {
  dori::thread::note_blocking("folder_io::open_regular_in_last_step", file.native());
  const fs::path folder = file.parent_path();
  // Refuses "a.jar", which has no folder, and "/a.jar", whose folder has no name of its own to
  // check.
  if (folder.empty() || !folder.has_filename() || !file.has_filename()) {
    return dori::Error(file.string() + " names no file in a folder");
  }
  auto top = open(folder.has_parent_path() ? folder.parent_path() : fs::path("."));
  if (!top) return top.error();
  return open_regular(top->get(), folder.filename() / file.filename());
}

// The result is shorter than `size` when the file ends early, so callers have to look at its
// length. pread leaves the descriptor's own position unchanged.
dori::Result<std::string> read_range(int fd, std::uint64_t offset, std::uint64_t size) {
  dori::thread::note_blocking("folder_io::read_range");
  std::string out(static_cast<std::size_t>(size), '\0');
  std::uint64_t done = 0;
  while (done < size) {
    // 150000 bytes are asked for as 65536, 65536 and 18928.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, size - done));
    const ssize_t n = ::pread(fd, out.data() + done, want, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dori::Error::from_errno();
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<std::uint64_t>(n);
  }
  out.resize(static_cast<std::size_t>(done));
  return out;
}

dori::Result<dori::UniqueFd> open_file_beneath(const fs::path& root, const fs::path& relative, int flags,
                                               unsigned mode) {
  dori::thread::note_blocking("folder_io::open_file_beneath", relative.native());
  auto parts = file_parts(relative);
  if (!parts) return outside(relative);
  // O_NONBLOCK until the file is known to be a regular file: opening a FIFO
  // never waits for its other end.
  const int opening = flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  dori::UniqueFd file;
  // Creating makes the missing folders on the way and then opens the last name inside the final
  // one. Without O_CREAT nothing is made, and a missing folder is an error.
  if (flags & O_CREAT) {
    auto dir = open_folder_beneath(root, fs::path(relative).parent_path(), true);
    if (!dir) return dir.error();
    file = dori::UniqueFd(::openat(dir->get(), parts->back().c_str(), opening, mode));
  } else {
    auto top = open(root);
    if (!top) return top.error();
    file = open_in(top->get(), *parts, opening, mode);
  }
  if (!file) return dori::Error::from_errno();
  struct stat st{};
  if (::fstat(file.get(), &st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(st.st_mode)) return dori::Error(relative.string() + " is not a regular file");
  // Takes back the flag added above unless the caller asked for it; the other status flags are
  // read first and kept.
  if (!(flags & O_NONBLOCK) && ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0)
    return dori::Error::from_errno();
  return file;
}

// A non-empty temp_ means that this object still has a temporary file to remove. commit and keep
// empty it once the file has its final name or is the caller's to look after.
NewFile::NewFile(dori::UniqueFd dir, dori::UniqueFd file, std::string name, std::string temp)
    : dir_(std::move(dir)), file_(std::move(file)), name_(std::move(name)), temp_(std::move(temp)) {}

dori::Result<NewFile> NewFile::create(int dir, const std::string& name, unsigned mode) {
  if (!files::is_plain_name(name)) return dori::Error(name + " is not a plain file name");
  // A descriptor of its own lets the object place or remove its file after the caller has closed
  // `dir`.
  dori::UniqueFd folder(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  if (!folder) return dori::Error::from_errno();
  // "a.txt" becomes ".a.txt.", 16 digits and ".tmp". The longest result has 1 + 200 + 1 + 16 + 4 =
  // 222 bytes.
  const std::string stem = "." + name.substr(0, kNameInTemporary) + ".";
  for (int attempt = 0;; ++attempt) {
    std::string temp = stem + random_hex() + ".tmp";
    // O_EXCL fails when the name exists, so a file that is already there is never opened or
    // emptied; the loop then draws another name.
    dori::UniqueFd file(
        ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file) return NewFile(std::move(folder), std::move(file), name, std::move(temp));
    if (errno != EEXIST || attempt + 1 == kTemporaryNameTries) return dori::Error::from_errno();
  }
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    // The file held so far goes first; once its name is overwritten, nothing could remove it.
    discard();
    dir_ = std::move(other.dir_);
    file_ = std::move(other.file_);
    name_ = std::move(other.name_);
    temp_ = std::move(other.temp_);
  }
  return *this;
}

NewFile::~NewFile() { discard(); }

// Can be called repeatedly: with temp_ empty there is nothing left to remove.
void NewFile::discard() {
  file_.reset();
  if (dir_ && !temp_.empty()) ::unlinkat(dir_.get(), temp_.c_str(), 0);
  temp_.clear();
}

// Gives the file its final name. It can succeed only once, and a failure removes the temporary
// file, so a retry needs a new object.
dori::Status NewFile::commit(bool replace) {
  if (!dir_ || temp_.empty()) return dori::Error(name_ + " was already placed");
  dori::Status done = dori::ok();
  // Some file systems report a failed write only on closing. The file is then not put in place,
  // and an existing target stays as it was.
  if (!file_.close()) done = dori::Error::from_errno();
  const int rc = !done ? -1
                 : replace ? files::detail::current_renameat()(dir_.get(), temp_.c_str(), dir_.get(), name_.c_str())
                           : rename_no_replace(dir_.get(), temp_.c_str(), dir_.get(), name_.c_str());
  if (done && rc != 0) done = dori::Error::from_errno();
  // The temporary name is gone after the rename, so discard must not try to remove it.
  if (done) temp_.clear();
  discard();
  return done;
}

// Closes the file and hands over its temporary name. From here the caller has to rename or remove
// it, as move_keeping_both does.
std::string NewFile::keep() {
  file_.reset();
  return std::exchange(temp_, std::string());
}

// On each early return the destructor of `file` removes the temporary file, and the target is left
// as it was.
dori::Status write_at(int dir, const std::string& name, std::string_view bytes, unsigned mode) {
  auto file = NewFile::create(dir, name, mode);
  if (!file) return file.error();
  if (auto written = dori::write_all(file->fd(), bytes.data(), bytes.size()); !written) return written;
  // The content has to be on disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  if (::fsync(file->fd()) != 0) return dori::Error::from_errno();
  return file->commit();
}

dori::Status write_beneath(const fs::path& root, const fs::path& relative, std::string_view bytes, unsigned mode) {
  auto parts = file_parts(relative);
  if (!parts) return outside(relative);
  auto dir = open_folder_beneath(root, fs::path(relative).parent_path(), true);
  if (!dir) return dir.error();
  // Held until write_at has returned, so it covers both the writing and the rename.
  files::PathLock lock(root / relative);
  return write_at(dir->get(), parts->back(), bytes, mode);
}

namespace {

// A NewFile for `name` in `dir` holding the bytes of the opened regular file
// `in` (status `st`), with its permission bits; not yet placed. More than
// `limit` bytes fail as larger than it (`label` naming the file), however
// small the status said the file was (a file of /proc says 0).
dori::Result<NewFile> copy_into_new_file(int in, const struct stat& st, int dir, const std::string& name,
                                         bool sync = false, std::uint64_t limit = UINT64_MAX,
                                         const std::string& label = {}) {
  auto file = NewFile::create(dir, name, st.st_mode & 07777);
  if (!file) return file.error();
  // The mode given at creation is reduced by the process's mask: 0775 under a mask of 022 gives
  // 0755. This sets the source's bits in full.
  if (::fchmod(file->fd(), st.st_mode & 07777) != 0) return dori::Error::from_errno();
  std::vector<char> block(kCopyBlock);
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dori::Error::from_errno();
    if (n == 0) break;
    copied += static_cast<std::uint64_t>(n);
    // Checked before the block is written, so the temporary file never holds more than the limit.
    if (copied > limit) return larger_than(label, limit);
    if (auto written = dori::write_all(file->fd(), block.data(), static_cast<std::size_t>(n)); !written) {
      return written.error();
    }
  }
  if (sync && ::fsync(file->fd()) != 0) return dori::Error::from_errno();
  return file;
}

// Renames `from` to "{stem}{ext}", else "{stem} (2){ext}" and so on, never
// replacing a file; gives the name used.
dori::Result<std::string> rename_to_free_name(int from_dir, const std::string& from, int to_dir, std::string_view stem,
                                              std::string_view ext) {
  // With "map" and ".zip" it tries "map.zip", "map (2).zip" and on to "map (1000).zip". The rename
  // itself finds out whether a name is free, so one taken a moment ago just leads to the next.
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    std::string to(stem);
    if (n > 1) to += " (" + std::to_string(n) + ")";
    to += ext;
    if (rename_no_replace(from_dir, from.c_str(), to_dir, to.c_str()) == 0) return to;
    if (errno != EEXIST) return dori::Error::from_errno();
  }
  return dori::Error::from_errno(EEXIST);
}

}  // namespace

dori::Status copy_file_at(const fs::path& source, int dir, const std::string& name, bool replace, bool sync,
                          std::uint64_t limit) {
  // Without O_NOFOLLOW a source that is a link is copied as the file it leads to. O_NONBLOCK keeps
  // a FIFO from holding up the open until the type is checked.
  dori::UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in) return dori::Error::from_errno();
  struct stat st{};
  if (::fstat(in.get(), &st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(st.st_mode)) return dori::Error(source.string() + " is not a regular file");
  const std::string label = source.filename().string();
  // Refuses before a temporary file is made; the copy counts again in case the file grows.
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) return larger_than(label, limit);
  auto file = copy_into_new_file(in.get(), st, dir, name, sync, limit, label);
  if (!file) return file.error();
  return file->commit(replace);
}

dori::Status copy_beneath(const fs::path& source_root, const fs::path& relative, const fs::path& target_root) {
  return copy_beneath(source_root, relative, target_root, relative, true);
}

dori::Status copy_beneath(const fs::path& source_root, const fs::path& relative, const fs::path& target_root,
                          const fs::path& target_relative, bool replace) {
  // Both paths are checked and the source is opened before any target folder is made, so a bad
  // path or a missing source leaves the target side unchanged.
  if (!file_parts(relative)) return outside(relative);
  auto parts = file_parts(target_relative);
  if (!parts) return outside(target_relative);
  auto in = open_file_beneath(source_root, relative, O_RDONLY);
  if (!in) return in.error();
  struct stat st{};
  if (::fstat(in->get(), &st) != 0) return dori::Error::from_errno();
  auto dir = open_folder_beneath(target_root, fs::path(target_relative).parent_path(), true);
  if (!dir) return dir.error();
  auto file = copy_into_new_file(in->get(), st, dir->get(), parts->back());
  if (!file) return file.error();
  return file->commit(replace);
}

// Removes a file, a link or a whole folder; an entry that is already gone counts as removed.
// Without `strict`, entries that can't be removed are left and the rest goes on, but a folder that
// can't be opened or listed is still an error.
dori::Status remove_at(int dir, const std::string& name, bool strict) {
  if (::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT) return dori::ok();
  const int failure = errno;
  const auto st = stat_at(dir, name, false);
  if (!st || !S_ISDIR(st->st_mode)) return strict ? dori::Error::from_errno(failure) : dori::ok();
  // A link was already removed as an entry above, and this open refuses one put there since, so
  // the removal never goes on into a link's target.
  auto folder = open_subfolder(dir, name, false);
  if (!folder) {
    if (folder.error().code == std::errc::no_such_file_or_directory) return dori::ok();
    return folder.error();
  }
  // The names are collected before the first removal, so deleting doesn't disturb the listing.
  // list is used because names would hide a failure.
  auto entries = list(folder->get());
  if (!entries) return entries.error();
  for (const std::string& entry : *entries) {
    if (auto removed = remove_at(folder->get(), entry, strict); !removed) return removed;
  }
  // Without `strict`, a folder that still holds something that couldn't be removed simply stays.
  if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && strict) return dori::Error::from_errno();
  return dori::ok();
}

dori::Status set_aside_if_unusable(int dir, const std::string& name, const std::string& label,
                                   const std::function<bool(const std::string&)>& usable, std::size_t limit) {
  const auto st = stat_at(dir, name, false);
  // A missing entry, a folder or a link holds no content to keep here, so there is nothing to
  // move.
  if (!st || !S_ISREG(st->st_mode)) return dori::ok();
  auto bytes = read_regular(dir, name, limit);
  // A failed read, which includes a file over the limit, counts as unusable just like a refusal by
  // `usable`.
  if (bytes && usable(*bytes)) return dori::ok();
  const dori::Result<std::string> aside = set_aside(dir, name);
  if (!aside) {
    log_line("WARN", "Couldn't move the unreadable " + label + " aside: " + aside.error().message);
    // The error tells the caller not to save, since the old content is still under its name.
    return aside.error().wrap(name + " doesn't read and couldn't be moved aside, so nothing was saved over it")
        .at_path(label);
  }
  log_line("WARN", "Moved the unreadable " + name + " aside to " + *aside + " before saving a new one");
  return dori::ok();
}

dori::Result<std::string> set_aside(int dir, const std::string& name) {
  const std::string stem = name + ".broken-" + std::to_string(dori::clock::now_millis());
  // Two set aside in one millisecond: the second takes "-1", and so on.
  for (int n = 0;; ++n) {
    std::string aside = n == 0 ? stem : stem + "-" + std::to_string(n);
    if (rename_no_replace(dir, name.c_str(), dir, aside.c_str()) == 0) return aside;
    // Ends after 100 names, from the plain stem to "-99". Any failure other than a taken name ends
    // it at once.
    if (errno != EEXIST || n == 99) return dori::Error::from_errno();
  }
}

dori::Result<std::string> move_keeping_both(int from_dir, const std::string& from, int to_dir, std::string_view stem,
                                            std::string_view ext) {
  auto moved = rename_to_free_name(from_dir, from, to_dir, stem, ext);
  // Only a move between file systems goes on to the copy; other failures are returned as they are.
  if (moved || moved.error().code != std::errc::cross_device_link) return moved;
  // Another file system: a synced copy takes the free name, then the
  // original goes.
  dori::UniqueFd in(::openat(from_dir, from.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!in) return dori::Error::from_errno();
  struct stat st{};
  if (::fstat(in.get(), &st) != 0) return dori::Error::from_errno();
  // Only regular files are copied. For others the result stays the cross-device error of the
  // rename.
  if (!S_ISREG(st.st_mode)) return moved.error();
  // The temporary file is made in the target folder, so the rename that follows stays within one
  // file system.
  auto file = copy_into_new_file(in.get(), st, to_dir, std::string(stem) + std::string(ext));
  if (!file) return file.error();
  // Must come before the original is removed; until then the original is the only copy known to be
  // on disk.
  if (::fsync(file->fd()) != 0) return dori::Error::from_errno();
  // commit knows a single final name, so the file is taken over here to let rename_to_free_name
  // look for a free one. Removing it on failure then falls to this method.
  const std::string temp = file->keep();
  auto placed = rename_to_free_name(to_dir, temp, to_dir, stem, ext);
  if (!placed) {
    ::unlinkat(to_dir, temp.c_str(), 0);
    return placed;
  }
  // Comes last, so that a failure at any earlier step leaves the original in place. One that has
  // gone meanwhile is no error.
  if (::unlinkat(from_dir, from.c_str(), 0) != 0 && errno != ENOENT) return dori::Error::from_errno();
  return placed;
}

}  // namespace dori_core::folder_io
