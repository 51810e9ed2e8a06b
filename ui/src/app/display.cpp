#include "dori/ui/app/display.hpp"

#include <algorithm>
#include <utility>

#include "dori/ui/ui/window.hpp"

namespace dori_ui::app {

namespace {

// The primary display first, the others in the order given.
std::vector<ShellDisplay> primary_first(const std::vector<ShellDisplay>& shell) {
  std::vector<ShellDisplay> ordered = shell;
  std::stable_partition(ordered.begin(), ordered.end(), [](const ShellDisplay& d) { return d.primary; });
  return ordered;
}

double scale_of(const ShellDisplay& d) { return d.scale > 0 ? d.scale : 1.0; }

DisplayRect divided(const DisplayRect& r, double s) { return {r.x / s, r.y / s, r.width / s, r.height / s}; }

DisplaySource& display_source_slot() {
  static DisplaySource source;
  return source;
}

}  // namespace

std::vector<DisplayInfo> display_list(const std::vector<ShellDisplay>& shell) {
  std::vector<DisplayInfo> out;
  out.reserve(shell.size());
  for (const ShellDisplay& d : primary_first(shell)) out.push_back({divided(d, scale_of(d)), scale_of(d)});
  return out;
}

std::vector<DisplayRect> usable_areas(const std::vector<ShellDisplay>& shell) {
  std::vector<DisplayRect> out;
  out.reserve(shell.size());
  for (const ShellDisplay& d : primary_first(shell)) {
    const bool known = d.usable.width > 0 && d.usable.height > 0;
    out.push_back(divided(known ? d.usable : static_cast<const DisplayRect&>(d), scale_of(d)));
  }
  return out;
}

std::vector<DisplayRect> display_rects(const std::vector<DisplayInfo>& displays) {
  return {displays.begin(), displays.end()};
}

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
