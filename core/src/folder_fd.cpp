/*
 * Creates, opens and renames entries relative to folder descriptors, so that a path is walked one
 * name at a time with links refused at each step.
 */
#include "folder_fd.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dori_core::folder_fd {

dori::Result<dori::UniqueFd> open_subfolder(int parent, const std::string& name, bool create) {
  // An existing entry is no failure here; the open below decides whether it is a folder.
  if (create && ::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return dori::Error::from_errno();
  dori::UniqueFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return dori::Error::from_errno();
  return fd;
}

dori::Result<dori::UniqueFd> open_below(int root, std::span<const std::string> parts, bool create) {
  // Works on a duplicate, so the caller keeps its own descriptor of the root.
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
  // Only these two codes mean that the flag or the call is unsupported.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(from_dir, from, to_dir, to, 0) != 0) return -1;
  ::unlinkat(from_dir, from, 0);
  return 0;
}

}  // namespace dori_core::folder_fd
