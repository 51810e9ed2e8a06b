#include "folder_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "folder_fd.hpp"

namespace dori_core::folder_io {
namespace {

constexpr int kMaxNumberedNames = 1000;

}  // namespace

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
    if (folder_fd::rename_no_replace(from_dir, from.c_str(), to_dir, to.c_str()) == 0) return to;
    if (errno != EEXIST) return dori::Error::from_errno();
  }
  return dori::Error::from_errno(EEXIST);
}

}  // namespace dori_core::folder_io
