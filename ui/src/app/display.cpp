#include "dori/ui/app/display.hpp"

#include <algorithm>
#include <utility>

#include "dori/ui/ui/window.hpp"

namespace dori_ui::app {

std::vector<DisplayInfo> display_list(const std::vector<ShellDisplay>& shell) {
  std::vector<ShellDisplay> ordered = shell;
  std::stable_partition(ordered.begin(), ordered.end(), [](const ShellDisplay& d) { return d.primary; });
  std::vector<DisplayInfo> out;
  out.reserve(ordered.size());
  for (const ShellDisplay& d : ordered) {
    const double s = d.scale > 0 ? d.scale : 1.0;
    out.push_back({{d.x / s, d.y / s, d.width / s, d.height / s}, s});
  }
  return out;
}

std::vector<DisplayRect> display_rects(const std::vector<DisplayInfo>& displays) {
  return {displays.begin(), displays.end()};
}

namespace {

DisplaySource& display_source_slot() {
  static DisplaySource source;
  return source;
}

}  // namespace

DisplaySource set_display_source(DisplaySource source) {
  return std::exchange(display_source_slot(), std::move(source));
}

const DisplaySource& display_source() { return display_source_slot(); }

void apply_placement(ui::Window& window, const std::vector<DisplayRect>& displays) {
  if (!window.spec.placement || !*window.spec.placement) return;
  const Placement p = (*window.spec.placement)(displays);
  window.x = p.x;
  window.y = p.y;
  window.spec.width = window.width = p.width;
  window.spec.height = window.height = p.height;
  window.spec.min_width = p.min_width;
  window.spec.min_height = p.min_height;
}

}  // namespace dori_ui::app
