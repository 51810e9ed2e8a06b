// What the process gives back once it is idle: the frames' kept buffers
// and the workers' large blocks once no frame is on its way, the
// program's unwritten pages at the idle trim.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/heap_in_use.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/css/sheets.hpp"

namespace dori_ui::app {
namespace {

// The process's resident anonymous memory (heaps, stacks, maps).
std::size_t resident_anonymous_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stoul(line.substr(8)) * 1024;
  }
  return 0;
}

// The resident bytes of the program's mappings that are not writable.
std::size_t resident_program_bytes() {
  std::error_code ignored;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
  std::ifstream smaps("/proc/self/smaps");
  std::size_t bytes = 0;
  bool counted = false;
  for (std::string line; std::getline(smaps, line);) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    if (line.find(':') > space) {  // a mapping's line: its range, then its permissions
      counted = line.ends_with(" " + program) && line.size() > space + 2 && line[space + 2] != 'w';
    } else if (counted && line.rfind("Rss:", 0) == 0) {
      bytes += std::stoul(line.substr(4)) * 1024;
    }
  }
  return bytes;
}

// A worker that made large pictures and was done with them: what it freed
// goes back with the frames' buffers.
TEST(FrameBuffers, WhatAWorkerFreedGoesBackOnceTheFramesStop) {
#ifdef DORI_HEAP_FROM_ASAN
  GTEST_SKIP() << "the sanitizer's allocator keeps what is freed on its own";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        one_heap_for_all_threads();
        keep_frame_buffers();
        const std::size_t before = resident_anonymous_bytes();
        constexpr std::size_t kBlock = 4 << 20;
        std::thread worker([] {
          std::vector<std::unique_ptr<std::uint8_t[]>> pictures;
          for (int i = 0; i < 6; ++i) {
            pictures.push_back(std::make_unique<std::uint8_t[]>(kBlock));
            std::memset(pictures.back().get(), 0x5A, kBlock);
          }
        });
        worker.join();
        const std::size_t held = resident_anonymous_bytes();
        give_back_frame_buffers();
        const std::size_t after = resident_anonymous_bytes();
        // Held while frames may come (the frames' buffers stay for them).
        std::exit(held >= before + 5 * kBlock && after < before + kBlock ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The code and constant data the start ran and read leave the process's
// memory; what it reads afterwards is what was there, and it runs on.
TEST(ProgramPages, GoBackAtTheTrimAndComeBackTheSame) {
  const std::string_view sheet = dori_ui::css::embedded::base_css();
  const std::string copy(sheet);
  const std::size_t before = resident_program_bytes();
  ASSERT_GT(before, std::size_t{1} << 20);
  give_back_program_pages();
  const std::size_t after = resident_program_bytes();
  EXPECT_LT(after, before / 2) << before << " bytes resident before";
  EXPECT_EQ(sheet, copy);
}

}  // namespace
}  // namespace dori_ui::app
