/*
 * Times a short run from its start, saves a picture of the window on the way and ends in a text
 * report. The shot's frame number is the shared state: once take_shot sets it, wants_shot stops
 * asking, and write_report splits the frame count at it.
 */
#include "dori/ui/app/smoke.hpp"

#include <charconv>

#include "dori/core/files/files.hpp"

namespace dori_ui::app {

namespace {

using namespace std::chrono_literals;

// The shortest text that reads back as the same number, always with a
// decimal point or an exponent ("1.0", "1.25").
std::string float_text(double v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // A whole number such as 2 comes out of to_chars as "2" and becomes "2.0"; the letters in the
  // search leave "1e+30", "inf" and "nan" alone.
  if (text.find_first_of(".einf") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string smoke_report(std::optional<std::uint32_t> shot_at, std::uint32_t frames,
                         std::optional<SmokeWindow> window, std::string_view memory) {
  const std::string shot = shot_at ? "Some(" + std::to_string(*shot_at) + ")" : "None";
  // Held at 0 because the unsigned subtraction would wrap: 130 frames with the shot at 90 give 40.
  // Without a shot, all frames count.
  const std::uint32_t idle = shot_at ? (frames > *shot_at ? frames - *shot_at : 0) : frames;
  const std::string shown = window ? "Some((" + std::to_string(window->width) + ", " + std::to_string(window->height) +
                                         ", " + float_text(window->scale) + "))"
                                   : "None";
  return "frames until screenshot: " + shot + "\nframes in the 2 idle seconds after it: " + std::to_string(idle) +
         "\nwindow: " + shown + "\n" + std::string(memory) + "\n";
}

std::string memory_lines(std::string_view status) {
  std::string out;
  while (!status.empty()) {
    const std::size_t end = status.find('\n');
    const std::string_view line = status.substr(0, end);
    if (line.starts_with("VmRSS") || line.starts_with("VmHWM")) {
      if (!out.empty()) out += '\n';
      out += line;
    }
    // For a last line without a newline, npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    if (end == std::string_view::npos) break;
    status.remove_prefix(end + 1);
  }
  return out;
}

bool SmokeRun::wants_shot(dori::clock::SteadyTime now) const { return !shot_at_ && now - start_ > 1500ms; }

// A shot taken soon after 1500 ms leaves about 2.1 s of idling, which covers the report's 2
// seconds.
bool SmokeRun::report_due(dori::clock::SteadyTime now) const { return now - start_ > 3600ms; }

void SmokeRun::take_shot(const std::optional<std::vector<std::uint8_t>>& png) {
  // Write errors lose the picture, nothing more.
  if (png) (void)dori_core::files::write_atomic(folder_ / "window.png", std::string(png->begin(), png->end()));
  // Set even when no picture came, so a failed capture is not tried again.
  shot_at_ = frames_;
}

void SmokeRun::write_report(std::optional<SmokeWindow> window) const {
  const dori::Result<std::string> status = dori_core::files::read_file("/proc/self/status");
  (void)dori_core::files::write_atomic(
      folder_ / "smoke.txt", smoke_report(shot_at_, frames_, window, memory_lines(status ? *status : "")));
}

}  // namespace dori_ui::app
