// The trace lines the loop writes, read back from the file named by
// DORI_PERF (set by CTest for this run only: the trace is decided once per
// process).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

// The texts of the lines appended to the trace file from `offset` on.
std::vector<std::string> lines_from(const std::filesystem::path& file, std::uintmax_t offset) {
  std::ifstream in(file);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<std::string> texts;
  for (std::string line; std::getline(in, line);) texts.push_back(line.substr(line.find(' ') + 1));
  return texts;
}

std::size_t index_of(const std::vector<std::string>& lines, const std::regex& pattern) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::regex_match(lines[i], pattern)) return i;
  }
  return lines.size();
}

// Runs a window whose frame timer marks each pulse, takes over half a
// millisecond and keeps a task queued so that the next pulse follows at
// once; the loop ends after the 301st pulse. The lines it wrote.
std::vector<std::string> traced_run(const std::filesystem::path& file) {
  ui::Ui ui;
  ui::WindowSpec spec;
  spec.title = "dori-trace";
  spec.width = 120;
  spec.height = 80;
  ui.open_window(spec, ui.region());
  anim::FrameTimer marking;
  marking.name = "marking";
  marking.handler = std::make_shared<const std::function<void(ui::Ui&, std::uint64_t)>>([](ui::Ui& u, std::uint64_t) {
    const std::uint64_t pulse = u.anim_clock().pulses;
    perf::mark("timer " + std::to_string(pulse));
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(700);
    while (std::chrono::steady_clock::now() < until) {
    }
    if (pulse > 300) {
      u.close_window(0);
    } else {
      u.post_task([](ui::Ui&) {}, "next pulse");
    }
  });
  ui.start_timer(ui.add_frame_timer(std::move(marking)));
  const std::uintmax_t offset = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
  const dori::Status st = run(ui);
  EXPECT_TRUE(st.ok()) << st.error().full();
  return lines_from(file, offset);
}

TEST(Trace, LoopMarksPulsesFramesAndTheStateLinesBeforeTheTimers) {
  const char* file = std::getenv("DORI_PERF");
  if (!file || !perf::open()) GTEST_SKIP() << "run with DORI_PERF (ui-live-trace)";
  std::filesystem::resize_file(file, 0);  // the file of earlier runs
  struct Case {
    const char* what;
    bool software;
    std::regex frame;
  };
  const Case cases[] = {
      {"software", true, std::regex("frame [0-9]+ 0")},
      // The buffer swap is timed too.
      {"OpenGL", false, std::regex("frame [0-9]+ [1-9][0-9]*")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.software && !std::getenv("DISPLAY")) continue;
    std::optional<testing::SoftwarePresenting> software;
    std::optional<testing::OpenGlPresenting> opengl;
    if (c.software) {
      software.emplace();
    } else {
      opengl.emplace();
    }
    const std::vector<std::string> lines = traced_run(file);
    if (!c.software) {
      const std::optional<std::string> notice = graphics_notice();
      if (notice && notice->starts_with("software rendering in use")) GTEST_SKIP() << "no OpenGL here: " << *notice;
    }
    const std::size_t built = index_of(lines, std::regex("event_loop_built"));
    EXPECT_LT(built, index_of(lines, std::regex("opening_window"))) << "built before the first window opens";
    EXPECT_LT(index_of(lines, c.frame), lines.size()) << "a painted frame";
    EXPECT_LT(index_of(lines, std::regex("pulse [5-9][0-9][0-9]|pulse [0-9]{4,}")), lines.size()) << "a slow pulse";
    const std::size_t running = index_of(lines, std::regex("running gate=(true|false) +timer#0"));
    ASSERT_LT(running + 2, lines.size()) << "the 300th pulse's state lines";
    EXPECT_TRUE(lines[running + 1].starts_with("paint_requests ")) << lines[running + 1];
    EXPECT_EQ(lines[running + 2], "timer 300") << "the timers run after the state lines";
  }
}

}  // namespace
}  // namespace dori_ui::app
