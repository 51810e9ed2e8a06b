#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dori_core {

// Opens `path` for appending (created 0666 before the mask), writes `bytes`
// and closes it; failures are ignored.
void append_log_file(const std::filesystem::path& path, std::string_view bytes);

// What the log writer holds back at most; lines that would go past it are
// dropped and counted, and one line saying how many follows once there is
// room again.
inline constexpr std::size_t kLogQueueLimit = std::size_t{1} << 20;

// Waits until every line handed to the log writer before the call is
// written (for tests and for the end of the process).
void flush_log();
// The same for at most `limit` (a writer stuck on its file cannot hold the
// caller); false when lines were still on their way at the end.
bool flush_log_within(std::chrono::milliseconds limit);

// A line for the log writer: its console copy and its file copy.
struct LogLine {
  std::FILE* console = nullptr;
  std::string console_text;
  std::optional<std::filesystem::path> file;
  std::string file_text;
};
// Hands `line` to the log writer thread, or with `now` writes it on this
// thread after what is queued (also whenever there is no writer thread: in
// static destruction or in a forked child).
void queue_log_line(LogLine line, bool now);

// One log writer's file: a lock and, once start-up set it, the file's path.
// Lines go to the process's one log writer thread, which writes them in the
// order they were handed over, so a caller never waits on the console or the
// file; the lines of one writer never interleave.
class LogSink {
 public:
  // A path already in use has its queued lines written before it is
  // replaced, so nothing lands in a file after its owner let go of it.
  void set_path(const std::filesystem::path& path);
  std::optional<std::filesystem::path> path() {
    std::lock_guard lock(mutex_);
    return path_;
  }
  // Queues `console_text` for `console` (none: no console copy) and, while a
  // path is set, the text `make_line` gives for the file (built under the
  // lock, so the times in the file run in the order of its lines).
  template <class MakeLine>
  void append(std::FILE* console, std::string console_text, MakeLine&& make_line) {
    put(console, std::move(console_text), make_line, false);
  }
  // The same, written on this thread before returning, after every line
  // queued before it.
  template <class MakeLine>
  void append_now(std::FILE* console, std::string console_text, MakeLine&& make_line) {
    put(console, std::move(console_text), make_line, true);
  }

 private:
  template <class MakeLine>
  void put(std::FILE* console, std::string console_text, MakeLine& make_line, bool now) {
    std::lock_guard lock(mutex_);
    queue_log_line({console, std::move(console_text), path_, path_ ? make_line() : std::string()}, now);
  }

  std::mutex mutex_;
  std::optional<std::filesystem::path> path_;
};

}  // namespace dori_core
