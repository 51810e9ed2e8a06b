#include "dori/core/log_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/log.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

// A log file nobody reads yet: a named pipe, so that opening it for writing
// waits until the test starts reading.
class BlockedLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dori_core::flush_log();  // nothing of earlier tests still queued
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    sink_.set_path(path());
  }
  void TearDown() override {
    if (!reading_.joinable()) return;
    dori_core::flush_log();
    sink_.set_path({});
    ::close(keeper_);
    reading_.join();
    ::close(reader_);
  }
  std::filesystem::path path() const { return dir_ / "launcher.log"; }

  // Runs `work` on a thread of its own and then starts reading the file;
  // true when `work` returned before anybody read.
  bool returns_while_blocked(const std::function<void()>& work) {
    bool done = false;
    std::thread worker([&] {
      work();
      std::lock_guard lock(mutex_);
      done = true;
      cv_.notify_all();
    });
    bool returned = false;
    {
      std::unique_lock lock(mutex_);
      returned = cv_.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
    }
    start_reading();
    worker.join();
    return returned;
  }

  // What was read once it ends with `tail`.
  std::string read_until(const std::string& tail) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return text_.size() >= tail.size() && text_.ends_with(tail); });
    return text_;
  }

  dori_core::LogSink sink_;

 private:
  void start_reading() {
    reader_ = ::open(path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader_, 0);
    // Held open so that the reader sees no end between the writer's lines.
    keeper_ = ::open(path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(keeper_, 0);
    ::fcntl(reader_, F_SETFL, 0);
    reading_ = std::thread([this] {
      char buf[65536];
      for (;;) {
        const ssize_t n = ::read(reader_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::lock_guard lock(mutex_);
        text_.append(buf, static_cast<std::size_t>(n));
        cv_.notify_all();
      }
    });
  }

  dori::testsupport::TempDir dir_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string text_;
  int reader_ = -1;
  int keeper_ = -1;
  std::thread reading_;
};

TEST_F(BlockedLogFile, TheInterfaceThreadDoesNotWaitForTheFile) {
  EXPECT_TRUE(returns_while_blocked([&] {
    const auto ui = dori::thread::mark_ui_thread();
    sink_.append(nullptr, {}, [] { return std::string("logged while the file blocks\n"); });
  }));
  EXPECT_EQ(read_until("\n"), "logged while the file blocks\n");
}

TEST_F(BlockedLogFile, FullQueueDropsLinesAndSaysHowManyOnceThereIsRoom) {
  constexpr int kLines = 1600;  // 1.6 MB of lines, over the limit
  const std::string pad(994, 'x');
  const auto line = [&](int i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d ", i);
    return number + pad + "\n";
  };
  ASSERT_EQ(line(0).size(), 1000u);
  EXPECT_TRUE(returns_while_blocked([&] {
    for (int i = 0; i < kLines; ++i) sink_.append(nullptr, {}, [&] { return line(i); });
  }));
  dori_core::flush_log();  // room again
  sink_.append(nullptr, {}, [] { return std::string("after\n"); });

  const std::string text = read_until("after\n");
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start + 1));
  ASSERT_GE(lines.size(), 3u);
  // The lines kept are the first ones, in order, and as many as fit.
  const std::size_t kept = lines.size() - 2;
  for (std::size_t i = 0; i < kept; ++i) ASSERT_EQ(lines[i], line(static_cast<int>(i)));
  EXPECT_LE(kept * 1000, dori_core::kLogQueueLimit);
  EXPECT_GT((kept + 1) * 1000, dori_core::kLogQueueLimit);
  EXPECT_EQ(lines[kept], "[WARN] " + std::to_string(kLines - kept) +
                             " log line(s) dropped: the log writer fell behind\n");
  EXPECT_EQ(lines.back(), "after\n");
}

TEST_F(BlockedLogFile, ABoundedFlushGivesUpOnAStuckWriterAndTheLineIsStillWritten) {
  // The writer is stuck on the file, so a flush without a bound never ends;
  // the close watchdog's flush ends and says that lines are still queued.
  bool flushed = true;
  EXPECT_TRUE(returns_while_blocked([&] {
    sink_.append(nullptr, {}, [] { return std::string("queued before the watchdog\n"); });
    flushed = dori_core::flush_log_within(std::chrono::milliseconds(50));
  }));
  EXPECT_FALSE(flushed);
  EXPECT_EQ(read_until("\n"), "queued before the watchdog\n");
  EXPECT_TRUE(dori_core::flush_log_within(std::chrono::seconds(60)));
}

// Runs in a fresh process: the line logged by an exit handler that runs
// after the writer thread ended is written directly.
TEST(LogWriterAtExit, WritesWhatIsQueuedAndWhatComesAfterIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  dori::testsupport::TempDir dir;
  // The fresh process makes a folder of its own; it is told this one.
  if (std::getenv("DORI_TEST_AT_EXIT_DIR") == nullptr) ::setenv("DORI_TEST_AT_EXIT_DIR", dir.path().c_str(), 1);
  const std::filesystem::path file = std::filesystem::path(std::getenv("DORI_TEST_AT_EXIT_DIR")) / "launcher.log";
  EXPECT_EXIT(
      {
        // Registered before the writer starts, so it runs once the writer is gone.
        std::atexit([] { dori_core::log_info("after the writer"); });
        dori_core::set_log_path(file);
        dori_core::log_info("before the end");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), R"(\[INFO\] before the end.\[INFO\] after the writer)");
  ::unsetenv("DORI_TEST_AT_EXIT_DIR");
  EXPECT_EQ(dori::testsupport::read_file(file), "[INFO] before the end\n[INFO] after the writer\n");
}

}  // namespace
