/*
 * Decides where the launcher window opens and records where it was left. restore_window_placement
 * reads launcher-window.json, keeps its rectangle if it still suits the displays and otherwise
 * computes a default; save_window_state writes that same file from what capture_window_state
 * returned. Separately, keep_on_usable_area fits a window record into the usable areas through
 * clamp_to_usable_area. Both paths pick their display with display_for_rect.
 */
#include "dori/ui/app/placement.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/ui/ui/window.hpp"

namespace dori_ui::app {

namespace {

constexpr DisplayRect kNoDisplay{0, 0, 1920, 1080};

// Length shared by two spans, 0 when they are apart or only touch.
double overlap(double a, double a_len, double b, double b_len) {
  return std::max(0.0, std::min(a + a_len, b + b_len) - std::max(a, b));
}

// The saved rectangle, when the file holds a usable one.
std::optional<DisplayRect> read_saved(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const auto parsed = dori_core::parse_json(text.str());
  if (!parsed) return std::nullopt;
  const auto& doc = *parsed;
  auto number = [&](const char* key) {
    if (!doc.is_object()) return 0.0;
    const auto it = doc.find(key);
    // A missing or non-numeric field reads as 0: a lost x or y puts the window at 0, while a lost
    // width or height fails the size test below.
    return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  const DisplayRect saved{number("x"), number("y"), number("width"), number("height")};
  if (saved.width < 300 || saved.height < 200) return std::nullopt;
  return saved;
}

// At least 60 % of the window must be visible, summed over the displays it spans. A window that
// nearly fills a display in both directions is refused too: on 1920 x 1080 that means from about
// 1844 x 1016 up.
bool fits(const DisplayRect& saved, const std::vector<DisplayRect>& displays) {
  double visible = 0;
  for (const DisplayRect& d : displays) {
    const double w = overlap(saved.x, saved.width, d.x, d.width);
    const double h = overlap(saved.y, saved.height, d.y, d.height);
    if (w > 0 && h > 0) visible += w * h;
  }
  if (visible < 0.6 * saved.width * saved.height) return false;
  return std::none_of(displays.begin(), displays.end(), [&](const DisplayRect& d) {
    return saved.width >= 0.96 * d.width && saved.height >= 0.94 * d.height;
  });
}

DisplayRect restored(const std::filesystem::path& config_dir, const std::vector<DisplayRect>& displays,
                     DisplayRect saved) {
  const DisplayRect d = display_for_rect(displays, saved.x, saved.y, saved.width, saved.height);
  DisplayRect out{saved.x, saved.y, std::min(saved.width, d.width), std::min(saved.height, d.height)};
  const std::filesystem::path marker = config_dir / "launcher-window-grown-v2";
  std::error_code ec;
  const std::filesystem::file_status marker_status = std::filesystem::status(marker, ec);
  // Growing happens once per config folder, as the marker written here skips it next time; if that
  // write fails, the next restore grows again. On a 1920 x 1080 display, 1300 x 800 at (100, 100)
  // becomes 1500 x 940 at (0, 30), keeping its centre.
  if (ec || !std::filesystem::exists(marker_status)) {
    const double grown_w = std::min(std::max(out.width, std::min(d.width - 40, 1500.0)), d.width);
    const double grown_h = std::min(std::max(out.height, std::min(d.height - 30, 940.0)), d.height);
    [[maybe_unused]] const dori::Status written = dori_core::files::write_atomic(marker, "1");
    out.x -= (grown_w - out.width) / 2;
    out.y -= (grown_h - out.height) / 2;
    out.width = grown_w;
    out.height = grown_h;
  }
  out.x = std::max(std::min(out.x, d.x + d.width - out.width), d.x);
  out.y = std::max(std::min(out.y, d.y + d.height - out.height), d.y);
  return out;
}

// On 1920 x 1080 the width is 1536 (80 %) and the height 940, since 82 % would be only 885.6;
// centred, that gives (192, 70).
DisplayRect default_placement(const std::vector<DisplayRect>& displays) {
  const DisplayRect s = displays.empty() ? kNoDisplay : displays.front();
  const double w = std::min(std::max(0.8 * s.width, 1500.0), s.width - 80);
  const double h = std::min(std::max(0.82 * s.height, 940.0), s.height - 60);
  return {s.x + (s.width - w) / 2, s.y + (s.height - h) / 2, w, h};
}

}  // namespace

DisplayRect display_for_rect(const std::vector<DisplayRect>& displays, double x, double y, double width,
                             double height) {
  if (displays.empty()) return kNoDisplay;
  const DisplayRect* best = nullptr;
  double best_area = 0;
  for (const DisplayRect& d : displays) {
    const double area = overlap(x, width, d.x, d.width) * overlap(y, height, d.y, d.height);
    // On equal areas the later display wins; with no overlap at all, the first display is
    // returned.
    if (area > 0 && area >= best_area) {
      best = &d;
      best_area = area;
    }
  }
  return best ? *best : displays.front();
}

Placement clamp_to_usable_area(Placement p, const std::vector<DisplayRect>& usable_areas) {
  if (usable_areas.empty()) return p;
  // The window system opens a window at least in its minimum size.
  const double width = std::fmax(p.width, p.min_width);
  const double height = std::fmax(p.height, p.min_height);
  const DisplayRect a = display_for_rect(usable_areas, p.x, p.y, std::fmax(width, 1.0), std::fmax(height, 1.0));
  // The near edge is applied last, so a window larger than the area starts at its left or top
  // edge. fmin and fmax ignore a NaN operand, so a NaN position still lands inside.
  p.x = std::fmax(std::fmin(p.x, a.x + a.width - width), a.x);
  p.y = std::fmax(std::fmin(p.y, a.y + a.height - height), a.y);
  const double room_width = a.x + a.width - p.x;
  const double room_height = a.y + a.height - p.y;
  // The room falls short of the size only when the position was pushed to the area's near edge, so
  // an oversized window is cut to the full area: 1500 wide on a 1280 area becomes 1280.
  p.width = std::fmin(p.width, room_width);
  p.height = std::fmin(p.height, room_height);
  p.min_width = std::fmin(p.min_width, room_width);
  p.min_height = std::fmin(p.min_height, room_height);
  return p;
}

void keep_on_usable_area(ui::Window& window, const std::vector<DisplayRect>& usable_areas, bool centred) {
  if (usable_areas.empty()) return;
  Placement p{window.x, window.y, window.width, window.height, window.spec.min_width.value_or(0),
              window.spec.min_height.value_or(0)};
  if (centred) {
    const DisplayRect& a = usable_areas.front();
    p.x = a.x + (a.width - std::fmax(p.width, p.min_width)) / 2;
    p.y = a.y + (a.height - std::fmax(p.height, p.min_height)) / 2;
  }
  const double asked_width = p.width;
  const double asked_height = p.height;
  p = clamp_to_usable_area(p, usable_areas);
  // The window system opens a window at least in its minimum size: that is
  // the size placed, and a size other than the one asked is centred on its
  // area (a small screen, a panel) instead of touching an edge.
  p.width = std::fmax(p.width, p.min_width);
  p.height = std::fmax(p.height, p.min_height);
  // A change in either direction recentres both: a window asked at 800 wide with a minimum of 1240
  // is placed as 1240 wide, in the middle of its area.
  if (p.width != asked_width || p.height != asked_height) {
    const DisplayRect a = display_for_rect(usable_areas, p.x, p.y, std::fmax(p.width, 1.0), std::fmax(p.height, 1.0));
    p.x = a.x + (a.width - p.width) / 2;
    p.y = a.y + (a.height - p.height) / 2;
  }
  window.x = p.x;
  window.y = p.y;
  window.spec.width = window.width = p.width;
  window.spec.height = window.height = p.height;
  // A minimum that was not set stays unset; the 0 used for it above is not written back.
  if (window.spec.min_width) window.spec.min_width = p.min_width;
  if (window.spec.min_height) window.spec.min_height = p.min_height;
}

Placement restore_window_placement(const std::filesystem::path& config_dir, const std::vector<DisplayRect>& displays) {
  const std::optional<DisplayRect> saved = read_saved(config_dir / "launcher-window.json");
  const DisplayRect r =
      saved && !displays.empty() && fits(*saved, displays) ? restored(config_dir, displays, *saved) : default_placement(displays);
  // The lower bound of 1 gives even a collapsed rectangle some area, so the lookup can still find
  // the display it lies on.
  const DisplayRect b = display_for_rect(displays, r.x, r.y, std::max(r.width, 1.0), std::max(r.height, 1.0));
  return {r.x, r.y, std::min(r.width, b.width), std::min(r.height, b.height), std::min(b.width, 1240.0),
          std::min(b.height, 790.0)};
}

// A minimized window leaves the kept state as it is, and a maximized one changes only the flag, so
// the normal rectangle survives. Without a kept state, the maximized bounds themselves are
// recorded.
std::optional<WindowState> capture_window_state(const ui::Window& window, const std::optional<WindowState>& kept) {
  if (window.minimized) return kept;
  if (window.maximized && kept) {
    WindowState state = *kept;
    state.maximized = true;
    return state;
  }
  return WindowState{window.x, window.y, window.width, window.height, window.maximized};
}

std::string window_state_json(const WindowState& state) {
  // Infinite and NaN values become null, which read_saved then takes as 0.
  auto number = [](double v) { return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(); };
  nlohmann::ordered_json doc;
  doc["x"] = number(state.x);
  doc["y"] = number(state.y);
  doc["width"] = number(state.width);
  doc["height"] = number(state.height);
  doc["maximized"] = state.maximized;
  return doc.dump();
}

dori::Status save_window_state(const std::filesystem::path& config_dir, const std::optional<WindowState>& state) {
  if (!state) return dori::ok();
  return dori_core::files::write_atomic(config_dir / "launcher-window.json", window_state_json(*state));
}

}  // namespace dori_ui::app
