/*
 * Appends a line to a file with a single write, and reads a whole file up to a size limit; the two
 * share no state.
 */
#include "dori/core/files/append.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dori/guards.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::files {

dori::Status append_line(const std::filesystem::path& path, std::string_view line) {
  const dori::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) return dori::Error::from_errno();
  // Line and newline go out in one write, which O_APPEND places at the end of the file; with two
  // writes, another writer's text could land between them.
  std::string bytes(line);
  bytes += '\n';
  ssize_t written = 0;
  do {
    written = ::write(fd.get(), bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return dori::Error::from_errno();
  // A short write is reported, not continued, and what was written stays.
  if (static_cast<std::size_t>(written) != bytes.size()) return dori::Error("short write to " + path.string());
  return dori::ok();
}

dori::Result<std::string> read_at_most(const std::filesystem::path& path, std::size_t max_bytes) {
  dori::thread::note_blocking("files::read_at_most", path.native());
  const dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return dori::Error::from_errno();
  std::string out;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return dori::Error::from_errno();
    if (got == 0) return out;
    // Tested before appending, so `out` never holds more than max_bytes; a file of exactly that
    // size is accepted.
    if (out.size() + static_cast<std::size_t>(got) > max_bytes) {
      return dori::Error(path.string() + " is larger than " + std::to_string(max_bytes) + " bytes");
    }
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace dori_core::files
