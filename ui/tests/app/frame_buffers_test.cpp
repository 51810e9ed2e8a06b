// What the frames' kept buffers and the workers' large blocks leave
// resident once no frame is on its way, in a fresh process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>

#include "dori/canvas/font/font.hpp"
#include "dori/canvas/font/glyph_masks.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/testsupport/heap_in_use.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/ui/ui.hpp"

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

// The painting thread's glyph masks go with the windows' still parts, as
// the window stands still, not with every give back of the frames' buffers.
TEST(FrameBuffers, TheGlyphMasksGoWithTheStillParts) {
  const dori_canvas::font::Font font{"DejaVu Sans", 13, false};
  dori_canvas::gfx::Image image = dori_canvas::gfx::Image::create(120, 20);
  cairo_t* cr = cairo_create(image.surface());
  font.draw(cr, "Dori Client", 1, 15);
  cairo_destroy(cr);
  const std::size_t kept = dori_canvas::font::glyph_mask_bytes();
  ASSERT_GT(kept, 0u);
  give_back_frame_buffers();
  EXPECT_EQ(dori_canvas::font::glyph_mask_bytes(), kept);
  ui::Ui ui;
  let_go_of_still_parts(ui);
  EXPECT_EQ(dori_canvas::font::glyph_mask_bytes(), 0u);
}

}  // namespace
}  // namespace dori_ui::app
