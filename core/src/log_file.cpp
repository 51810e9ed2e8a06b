#include "dori/core/log_file.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "dori/thread.hpp"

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

namespace {

// Holds SIGPIPE back on this thread while it lives, so that a console that
// went away (a closed pipe) cannot end the process before the file line is
// written; a SIGPIPE raised meanwhile is taken and dropped.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalHeld() {
    sigset_t pending;
    if (!was_pending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec none{};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t old_{};
  bool was_pending_ = false;
};

void write_out(const LogLine& line) {
  if (line.console != nullptr && !line.console_text.empty()) {
    PipeSignalHeld held;
    ::flockfile(line.console);
    std::fwrite(line.console_text.data(), 1, line.console_text.size(), line.console);
    std::fflush(line.console);
    ::funlockfile(line.console);
  }
  if (line.file && !line.file->empty()) append_log_file(*line.file, line.file_text);
}

std::size_t size_of(const LogLine& line) { return line.console_text.size() + line.file_text.size(); }

// The lines on their way to the console and the files, in the order they
// were handed over.
class LogQueue {
 public:
  void put(LogLine line, bool now) {
    std::unique_lock lock(mutex_);
    if (now || !running_) {
      lock.unlock();
      write_now(&line);
      return;
    }
    std::optional<LogLine> notice;
    if (dropped_ > 0) {
      notice = LogLine{line.console, "", line.file, ""};
      notice->console_text =
          "[WARN] " + std::to_string(dropped_) + " log line(s) dropped: the log writer fell behind\n";
      notice->file_text = notice->console_text;
    }
    if (bytes_ + size_of(line) + (notice ? size_of(*notice) : 0) > kLogQueueLimit) {
      ++dropped_;
      return;
    }
    if (notice) push(std::move(*notice));
    dropped_ = 0;
    push(std::move(line));
    wake_.notify_one();
  }

  void flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    written_cv_.wait(lock, [&] { return written_ >= target; });
  }
  bool flush_within(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    return written_cv_.wait_for(lock, limit, [&] { return written_ >= target; });
  }

  // The writer thread's loop: writes until stopped and nothing is left.
  void run() {
    dori::thread::set_current_name("dori-log");
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !lines_.empty(); });
        if (lines_.empty()) {
          running_ = false;
          return;
        }
      }
      write_now(nullptr);
    }
  }

  void start() {
    std::lock_guard lock(mutex_);
    running_ = true;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }

 private:
  struct Queued {
    LogLine line;
    std::uint64_t number;
  };

  void push(LogLine line) {
    bytes_ += size_of(line);
    lines_.push_back({std::move(line), ++queued_});
  }

  // Writes what is queued and then `own`, if any. The write lock keeps two
  // batches from overtaking each other.
  void write_now(const LogLine* own) {
    std::lock_guard writing(write_mutex_);
    std::vector<Queued> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(lines_);
    }
    std::size_t bytes = 0;
    for (const Queued& queued : batch) {
      write_out(queued.line);
      bytes += size_of(queued.line);
    }
    if (own != nullptr) write_out(*own);
    if (batch.empty()) return;
    std::lock_guard lock(mutex_);
    bytes_ -= bytes;
    written_ = batch.back().number;
    written_cv_.notify_all();
  }

  std::mutex write_mutex_;
  std::mutex mutex_;  // the fields below
  std::condition_variable wake_;
  std::condition_variable written_cv_;
  std::vector<Queued> lines_;
  std::size_t bytes_ = 0;  // of the lines queued or being written
  std::size_t dropped_ = 0;
  std::uint64_t queued_ = 0;
  std::uint64_t written_ = 0;
  bool running_ = false;
  bool stopping_ = false;
};

// The queue is never destroyed, so a line logged during static destruction,
// after the writer thread ended, still finds it (and is written directly). A
// forked child gets a queue of its own: the parent's writer thread is not
// there, and the parent's locks may have been held when it forked.
constinit std::atomic<LogQueue*> g_queue{nullptr};

LogQueue& queue() {
  static LogQueue* const first = [] {
    auto* made = new LogQueue;
    g_queue.store(made);
    ::pthread_atfork(nullptr, nullptr, [] { g_queue.store(new LogQueue); });
    return made;
  }();
  (void)first;
  return *g_queue.load();
}

// The writer thread: started with the first line, and at exit stopped once
// it wrote what was queued.
class LogWriter {
 public:
  LogWriter() : queue_(queue()), pid_(::getpid()) {
    queue_.start();
    thread_ = std::make_unique<std::thread>([this] { queue_.run(); });
  }
  ~LogWriter() {
    // In a forked child that exits normally the thread is the parent's.
    if (::getpid() != pid_) {
      (void)thread_.release();
      return;
    }
    queue_.stop();
    thread_->join();
  }
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

 private:
  LogQueue& queue_;
  pid_t pid_;
  std::unique_ptr<std::thread> thread_;
};

void start_writer() { static LogWriter writer; }

}  // namespace

void queue_log_line(LogLine line, bool now) {
  if (!now) start_writer();
  queue().put(std::move(line), now);
}

void flush_log() { queue().flush(); }

bool flush_log_within(std::chrono::milliseconds limit) { return queue().flush_within(limit); }

void LogSink::set_path(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  if (path_ && !path_->empty()) flush_log();
  path_ = path;
}

}  // namespace dori_core
