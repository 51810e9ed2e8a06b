// The small blocks the interface's thread keeps: what they serve, what they
// hold, and that its requests no longer wait on the heap's lock.

#include "app/small_blocks.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "dori/testsupport/heap_in_use.hpp"
#include "dori/ui/app/purge.hpp"

namespace dori_ui::app::small_blocks {
namespace {

// Each case on a thread of its own, so nothing it keeps is left behind.
template <typename F>
void on_a_thread(F&& f) {
  std::thread(std::forward<F>(f)).join();
}

// A kept block serves a later request of its size whole (the sanitizer
// sees every byte written): only requests it holds, and none of a much
// smaller size; blocks larger than a small one, and blocks freed on a
// thread that keeps none, go back to the heap.
TEST(SmallBlocks, AKeptBlockServesTheRequestsItHolds) {
  struct Case {
    std::size_t freed, asked;
    bool served;
  };
  // Sizes the heap gives whole (16 n - 8), so that the sanitizer's heap
  // and glibc's agree.
  constexpr std::size_t kLargestBlock = kLargestRequest + 8;
  const Case cases[] = {
      {24, 24, true},           {24, 1, true},
      {40, 25, true},           {40, 40, true},
      {40, 41, false},          {72, 24, true},
      {88, 24, false},
      {504, 500, true},         {kLargestBlock, kLargestRequest, true},
      {kLargestBlock, 100, false}, {kLargestBlock, kLargestRequest + 1, false},
      {kLargestBlock + 16, kLargestBlock + 16, false}, {4088, 4088, false},
  };
  for (const Case& c : cases) {
    on_a_thread([&] {
      SCOPED_TRACE(::testing::Message() << c.freed << " freed, " << c.asked << " asked");
      keep_on_this_thread();
      void* const block = std::malloc(c.freed);
      const bool kept = keep(block);
      if (!kept) std::free(block);
      void* const served = take(c.asked);
      EXPECT_EQ(served != nullptr, c.served);
      if (served != nullptr) {
        EXPECT_EQ(served, block);
        std::memset(served, 0x5A, c.asked);
        std::free(served);
      }
      let_go_on_this_thread();
    });
  }
  on_a_thread([] {
    void* const block = std::malloc(64);
    EXPECT_FALSE(keep(block));
    std::free(block);
  });
}

// What a thread keeps stays within its bound, and goes back to the heap
// when it lets go or ends (the leak check sees a block left behind).
TEST(SmallBlocks, WhatIsKeptIsBoundedAndGoesBack) {
  for (const bool ends_without_letting_go : {false, true}) {
    on_a_thread([&] {
      keep_on_this_thread();
      [[maybe_unused]] const std::size_t before = dori::testsupport::heap_in_use();
      std::size_t refused = 0;
      for (std::size_t i = 0; refused < 100; ++i) {
        void* const block = std::malloc(24 + 16 * (i % 60));
        if (!keep(block)) {
          std::free(block);
          ++refused;
        }
      }
      EXPECT_LE(kept_bytes(), kKeptBytes);
      EXPECT_GT(kept_bytes(), kKeptBytes - 2 * kLargestRequest);
      if (ends_without_letting_go) return;
      let_go_on_this_thread();
      EXPECT_EQ(kept_bytes(), 0u);
#ifdef DORI_HEAP_FROM_ASAN
      // glibc's own cache of the thread holds some of them again.
      EXPECT_LT(dori::testsupport::heap_in_use(), before + kLargestRequest);
#endif
      // It keeps on after letting go.
      void* const block = std::malloc(64);
      EXPECT_TRUE(keep(block));
      let_go_on_this_thread();
    });
  }
}

// The first word of a thread's state in /proc (its system call's number,
// or none while it runs), read without the heap.
long system_call_of(pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return -1;
  char text[32] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  return n > 0 && text[0] >= '0' && text[0] <= '9' ? std::strtol(text, nullptr, 10) : -1;
}

// In a process of its own: 0 when the interface's thread made and dropped
// its blocks while a worker held the heap's lock, 1 when it waited for it.
[[noreturn]] void make_and_drop_while_a_worker_holds_the_heap() {
  one_heap_for_all_threads();
  constexpr std::size_t kSizes[] = {24, 48, 120, 300, 1000};
  constexpr int kBlocks = 200;
  std::atomic<pid_t> ui_tid{0}, holder_tid{0};
  std::atomic<bool> go{false}, dropped{false}, printed{false}, leave{false};
  std::thread ui([&] {
    keep_on_this_thread();
    std::vector<void*> blocks;
    blocks.reserve(std::size(kSizes) * 2 * kBlocks);
    const auto make_and_drop = [&](int count) {
      for (const std::size_t size : kSizes) {
        for (int i = 0; i < count; ++i) blocks.push_back(::operator new(size));
      }
      for (void* const block : blocks) ::operator delete(block);
      blocks.clear();
    };
    // What a page left behind: more than the next one makes.
    make_and_drop(2 * kBlocks);
    ui_tid = static_cast<pid_t>(::syscall(SYS_gettid));
    while (!go) std::this_thread::yield();
    for (int round = 0; round < 5; ++round) make_and_drop(kBlocks);
    dropped = true;
    // Its end frees what it kept: only once the heap is free again.
    while (!leave) std::this_thread::yield();
  });
  while (ui_tid == 0) std::this_thread::yield();
  // Standard error into a pipe already full.
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_NONBLOCK) != 0) std::exit(2);
  const char fill[4096] = {};
  while (::write(pipe_fds[1], fill, sizeof fill) > 0) {
  }
  while (::write(pipe_fds[1], fill, 1) > 0) {
  }
  ::fcntl(pipe_fds[1], F_SETFL, 0);
  const int saved_stderr = ::dup(2);
  ::dup2(pipe_fds[1], 2);
  std::thread holder([&] {
    holder_tid = static_cast<pid_t>(::syscall(SYS_gettid));
    malloc_stats();
    printed = true;
  });
  // From here on this thread stays off the heap until it is free again.
  while (holder_tid == 0 || system_call_of(holder_tid) != SYS_write) std::this_thread::yield();
  go = true;
  bool waited = false;
  while (!dropped && !waited) {
    waited = system_call_of(ui_tid) == SYS_futex;
    std::this_thread::yield();
  }
  char drained[4096];
  while (!printed) {
    (void)::read(pipe_fds[0], drained, sizeof drained);
  }
  ::dup2(saved_stderr, 2);
  leave = true;
  holder.join();
  ui.join();
  std::exit(waited ? 1 : 0);
}

// A worker holds the one heap's lock (glibc's statistics print to a
// standard error nobody reads while holding it) while the interface's
// thread makes and drops a page's worth of blocks: it takes them from what
// it kept and never waits for the lock.
TEST(SmallBlocks, TheInterfacesThreadMakesAndDropsBlocksWhileAWorkerHoldsTheHeap) {
#ifdef DORI_HEAP_FROM_ASAN
  GTEST_SKIP() << "the sanitizer's allocator has a lock of its own";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(make_and_drop_while_a_worker_holds_the_heap(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dori_ui::app::small_blocks
