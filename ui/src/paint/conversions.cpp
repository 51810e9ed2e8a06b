/*
 * Turns style values into the canvas library's types: dash patterns, SVG outlines fitted to a box
 * and gradient stops. It also holds the process-wide switch of the paint cache, read from the
 * environment once, and builds a resolver that looks names up from a node. Apart from that switch
 * the functions share no state.
 */
#include "dori/ui/paint/conversions.hpp"

#include <algorithm>
#include <cstdlib>

#include "dori/ui/css/cascade.hpp"
#include "dori/ui/paint/shape.hpp"
#include "paint/cache_switch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::paint {

using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Path;

void apply_dashes(dori_canvas::gfx::Paint& paint, const style::BorderLayer& layer) {
  if (layer.dashes.empty()) return;
  // When no dash can be made the paint keeps the one it had, and the round cap below still
  // applies.
  if (std::optional<dori_canvas::gfx::Dash> dash = dori_canvas::gfx::Dash::make(layer.dashes, 0)) paint.dash = std::move(dash);
  if (layer.round_cap) paint.stroke.cap = dori_canvas::gfx::Cap::Round;
}

std::optional<Path> region_shape(bool scale, bool position, std::string_view text, const css::Insets& insets,
                                 double width, double height) {
  std::optional<Path> path = parsed_svg(text);
  if (!path) return std::nullopt;
  const double content_width = width - (insets.right + insets.left);
  const double content_height = height - (insets.top + insets.bottom);
  const dori_canvas::gfx::Rect b = path->tight_bounds();
  if (scale) {
    // A flat outline would divide by zero below; the negated test refuses NaN too.
    if (!(b.width() > 0) || !(b.height() > 0)) return std::nullopt;
    // Applied right to left: with width 100, side insets of 10 and bounds from 20 to 60, x = 60
    // goes to 40, then 80, then 90.
    path->transform(Matrix::translate(insets.left, insets.top) *
                    Matrix::scale(content_width / b.width(), content_height / b.height()) *
                    Matrix::translate(-b.left, -b.top));
  } else if (position) {
    path->transform(Matrix::translate((content_width - b.width()) / 2 + insets.left - b.left,
                                      (content_height - b.height()) / 2 + insets.top - b.top));
  }
  return path;
}

std::vector<dori_canvas::gfx::GradientStop> gradient_stops(std::span<const css::Stop> stops) {
  std::vector<dori_canvas::gfx::GradientStop> out;
  out.reserve(stops.size());
  for (const css::Stop& s : stops) {
    const dori_canvas::gfx::Rgba color{static_cast<float>(s.color.red), static_cast<float>(s.color.green),
                                       static_cast<float>(s.color.blue), static_cast<float>(s.color.alpha)};
    out.push_back({std::clamp(s.offset, 0.0, 1.0), color});
  }
  return out;
}

// Only presence counts: the variable set to 0 turns the cache off too.
bool cache_enabled_by(const char* no_paint_cache) { return no_paint_cache == nullptr; }

bool paint_cache_enabled() {
  static const bool enabled = cache_enabled_by(std::getenv("DORI_NO_PAINT_CACHE"));
  return enabled;
}

color::Lookup declared_resolver(const ui::Ui& ui, node::NodeId id) {
  // Holds the ui by reference, so the ui must outlive the resolver; the node is found anew at each
  // call, and an id with no node gives nothing.
  return [&ui, id](std::string_view name) -> std::optional<std::string_view> {
    const node::Node* n = ui.node(id);
    if (!n) return std::nullopt;
    return css::lookup_value(ui, n->parent ? n->parent : n->anchor, n->computed->declared.get(), name);
  };
}

}  // namespace dori_ui::paint
