#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace dori_core {

// Opens `path` for appending (created 0666 before the mask), writes `bytes`
// and closes it; failures are ignored.
void append_log_file(const std::filesystem::path& path, std::string_view bytes);

// One log writer's file: a lock and, once start-up set it, the file's path.
// The file is opened, written and closed for every line under the lock, so
// the lines of one writer never interleave.
class LogSink {
 public:
  void set_path(const std::filesystem::path& path);
  std::optional<std::filesystem::path> path() {
    std::lock_guard lock(mutex_);
    return path_;
  }
  // Appends the text `make_line` gives (built under the lock, so a time in it
  // is the time of writing); does nothing while no path is set.
  template <class MakeLine>
  void append(MakeLine&& make_line) {
    std::lock_guard lock(mutex_);
    if (path_) append_log_file(*path_, make_line());
  }

 private:
  std::mutex mutex_;
  std::optional<std::filesystem::path> path_;
};

}  // namespace dori_core
