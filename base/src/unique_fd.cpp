/*
 * Writes a whole buffer by advancing past what each write took; on an error, the bytes written
 * before it stay written.
 */
#include "dori/unique_fd.hpp"

#include <cerrno>

namespace dori {

Status write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::from_errno();
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return ok();
}

}  // namespace dori
