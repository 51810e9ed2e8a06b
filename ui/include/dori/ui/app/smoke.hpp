#pragma once
// The window smoke run (DORI_UI_SMOKE names a folder): the first frame
// painted after 1.5 s is saved as "window.png", and at the first frame turn
// after 3.6 s "smoke.txt" reports the frames, the window and the memory,
// and the loop ends.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/clock.hpp"

namespace dori_ui::app {

struct SmokeWindow {
  int width = 0;   // physical pixels
  int height = 0;
  double scale = 1.0;
};

// The report's text.
std::string smoke_report(std::optional<std::uint32_t> shot_at, std::uint32_t frames,
                         std::optional<SmokeWindow> window, std::string_view memory);
// The "VmRSS" and "VmHWM" lines of a /proc/self/status text, in order.
std::string memory_lines(std::string_view status);

class SmokeRun {
 public:
  SmokeRun(std::filesystem::path folder, dori::clock::SteadyTime start)
      : folder_(std::move(folder)), start_(start) {}

  // No screenshot yet and more than 1.5 s since the start.
  bool wants_shot(dori::clock::SteadyTime now) const;
  // More than 3.6 s since the start.
  bool report_due(dori::clock::SteadyTime now) const;
  // Every paint of a window counts, also one that drew nothing new.
  void count_frame() { ++frames_; }
  // Writes the picture when there is one (errors ignored); either way the
  // screenshot counts as taken at this frame.
  void take_shot(const std::optional<std::vector<std::uint8_t>>& png);
  // Writes "smoke.txt" (errors ignored).
  void write_report(std::optional<SmokeWindow> window) const;

 private:
  std::filesystem::path folder_;
  dori::clock::SteadyTime start_;
  std::optional<std::uint32_t> shot_at_;
  std::uint32_t frames_ = 0;
};

}  // namespace dori_ui::app
