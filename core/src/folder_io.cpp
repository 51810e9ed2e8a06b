#include "dori/core/folder_io.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "dori/core/files/files.hpp"

namespace dori_core::folder_io {
namespace {

constexpr int kMaxNumberedNames = 1000;

// The plain names of a relative path ("." left out); nothing for an
// absolute path or one with "..".
std::optional<std::vector<std::string>> plain_parts(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute()) return std::nullopt;
  std::vector<std::string> parts;
  for (const fs::path& part : relative) {
    const std::string& name = part.native();
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    parts.push_back(name);
  }
  if (parts.empty()) return std::nullopt;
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
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return dori::UniqueFd(static_cast<int>(fd));
  auto folder = open_below(root, std::span(parts).first(parts.size() - 1), false);
  if (!folder) return dori::UniqueFd();
  return dori::UniqueFd(::openat(folder->get(), parts.back().c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode));
}

}  // namespace

dori::Result<dori::UniqueFd> open_subfolder(int parent, const std::string& name, bool create) {
  if (create && ::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return dori::Error::from_errno();
  dori::UniqueFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return dori::Error::from_errno();
  return fd;
}

dori::Result<dori::UniqueFd> open_below(int root, std::span<const std::string> parts, bool create) {
  dori::UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!folder) return dori::Error::from_errno();
  for (const std::string& part : parts) {
    auto sub = open_subfolder(folder.get(), part, create);
    if (!sub) return sub.error();
    folder = std::move(*sub);
  }
  return folder;
}

int rename_no_replace(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(from_dir, from, to_dir, to, 0) != 0) return -1;
  ::unlinkat(from_dir, from, 0);
  return 0;
}

dori::Result<dori::UniqueFd> open_beneath(int root, const fs::path& relative, int flags, unsigned mode) {
  auto parts = plain_parts(relative);
  if (!parts) return outside(relative);
  dori::UniqueFd fd = open_in(root, *parts, flags, mode);
  if (!fd) return dori::Error::from_errno();
  return fd;
}

dori::Result<std::string> read_beneath(const fs::path& root, const fs::path& relative, std::size_t limit) {
  auto dir = open(root);
  if (!dir) return dir.error();
  auto file = open_beneath(dir->get(), relative, O_RDONLY | O_NONBLOCK);
  if (!file) return file.error();
  return read_opened(std::move(*file), relative.string(), limit);
}

dori::Status write_beneath(const fs::path& root, const fs::path& relative, const std::string& bytes, unsigned mode) {
  auto parts = plain_parts(relative);
  if (!parts) return outside(relative);
  auto top = open(root);
  if (!top) return top.error();
  auto dir = open_below(top->get(), std::span(*parts).first(parts->size() - 1), true);
  if (!dir) return dir.error();
  const std::string& name = parts->back();
  files::PathLock lock(root / relative);
  const std::string temp = files::sibling_temp_path(name).native();
  // A name left behind (by a crash, or planted as a link) is removed, never
  // written through.
  const int create = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  dori::UniqueFd file(::openat(dir->get(), temp.c_str(), create, mode));
  if (!file && errno == EEXIST && ::unlinkat(dir->get(), temp.c_str(), 0) == 0)
    file = dori::UniqueFd(::openat(dir->get(), temp.c_str(), create, mode));
  if (!file) return dori::Error::from_errno();
  dori::Status written = dori::write_all(file.get(), bytes.data(), bytes.size());
  if (written && ::fsync(file.get()) != 0) written = dori::Error::from_errno();
  if (written && !file.close()) written = dori::Error::from_errno();
  if (written && ::renameat(dir->get(), temp.c_str(), dir->get(), name.c_str()) != 0) written = dori::Error::from_errno();
  if (!written) ::unlinkat(dir->get(), temp.c_str(), 0);
  return written;
}

dori::Result<dori::UniqueFd> open(const fs::path& path) {
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return dori::Error::from_errno();
  return fd;
}

fs::path path_of(int dir) { return fs::path("/proc/self/fd") / std::to_string(dir); }

std::optional<struct stat> stat_at(int dir, const std::string& name, bool follow) {
  struct stat st{};
  if (::fstatat(dir, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

dori::Result<std::string> read_opened(dori::UniqueFd fd, const std::string& label, std::size_t limit) {
  if (!fd) return dori::Error::from_errno();
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(st.st_mode)) return dori::Error(label + " is not a regular file");
  const auto too_large = [&] {
    return dori::Error(label + " is larger than " + std::to_string(limit >> 20) + " MiB");
  };
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) return too_large();
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dori::Error::from_errno();
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > limit - out.size()) return too_large();
    out.append(block, static_cast<std::size_t>(n));
  }
  return out;
}

dori::Result<std::string> read_regular(int dir, const fs::path& name, std::size_t limit) {
  // O_NONBLOCK so that a FIFO cannot hold the open; O_NOFOLLOW refuses a link.
  return read_opened(dori::UniqueFd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)),
                     name.filename().string(), limit);
}

dori::Result<std::string> move_keeping_both(int from_dir, const std::string& from, int to_dir, std::string_view stem,
                                            std::string_view ext) {
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    std::string to(stem);
    if (n > 1) to += " (" + std::to_string(n) + ")";
    to += ext;
    if (rename_no_replace(from_dir, from.c_str(), to_dir, to.c_str()) == 0) return to;
    if (errno != EEXIST) return dori::Error::from_errno();
  }
  return dori::Error::from_errno(EEXIST);
}

}  // namespace dori_core::folder_io
