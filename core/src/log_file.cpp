#include "dori/core/log_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dori_core {

void append_log_file(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void LogSink::set_path(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  path_ = path;
}

}  // namespace dori_core
