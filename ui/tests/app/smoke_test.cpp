/*
 * Checks the text of the smoke run's report and the picking of its memory lines from a process
 * status text; the picked lines go into the report as they are.
 */
#include "dori/ui/app/smoke.hpp"

#include <gtest/gtest.h>

namespace dori_ui::app {
namespace {

TEST(SmokeReport, GivesTheShotTheIdleFramesTheWindowAndTheMemory) {
  // Idle frames are the total minus the count at the screenshot: 9 - 7 = 2, and 3 - 3 = 0. Empty
  // memory still ends in a newline, which leaves a blank last line.
  const struct {
    std::optional<std::uint32_t> shot;
    std::uint32_t frames;
    std::optional<SmokeWindow> window;
    const char* memory;
    const char* report;
  } cases[] = {
      {7, 9, SmokeWindow{1240, 790, 1.0}, "VmHWM:\t 50 kB\nVmRSS:\t 40 kB",
       "frames until screenshot: Some(7)\nframes in the 2 idle seconds after it: 2\nwindow: Some((1240, 790, 1.0))\n"
       "VmHWM:\t 50 kB\nVmRSS:\t 40 kB\n"},
      // Without a screenshot every frame counts as idle; no window, no memory.
      {std::nullopt, 4, std::nullopt, "",
       "frames until screenshot: None\nframes in the 2 idle seconds after it: 4\nwindow: None\n\n"},
      {3, 3, SmokeWindow{2480, 1580, 2.0}, "",
       "frames until screenshot: Some(3)\nframes in the 2 idle seconds after it: 0\nwindow: Some((2480, 1580, 2.0))\n\n"},
      {0, 1, SmokeWindow{301, 200, 1.25}, "",
       "frames until screenshot: Some(0)\nframes in the 2 idle seconds after it: 1\nwindow: Some((301, 200, 1.25))\n\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(smoke_report(c.shot, c.frames, c.window, c.memory), c.report);
  }
}

// A line counts by its key at the start, so a process named VmRSS is not taken. The result has no
// final newline.
TEST(SmokeReport, TakesTheResidentMemoryLinesOfTheStatusInOrder) {
  EXPECT_EQ(memory_lines("Name:\tx\nVmPeak:\t 9 kB\nVmHWM:\t 5 kB\nVmRSS:\t 4 kB\nRssAnon:\t 1 kB\n"),
            "VmHWM:\t 5 kB\nVmRSS:\t 4 kB");
  EXPECT_EQ(memory_lines("VmRSS:\t 4 kB"), "VmRSS:\t 4 kB");
  EXPECT_EQ(memory_lines(""), "");
  EXPECT_EQ(memory_lines("Name:\tVmRSS\n"), "");
}

}  // namespace
}  // namespace dori_ui::app
