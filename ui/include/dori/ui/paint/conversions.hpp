#pragma once
// Computed style values turned into what the drawing layer draws with:
// border dashes, a region's -fx-shape placed in its box, gradient stops;
// the paint-cache switch and the look-up of declared values at paint time.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/canvas/gfx/paint.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::paint {

// The layer's dash pattern (phase 0) and, with its round-cap flag, round
// caps. A pattern the drawing layer refuses leaves the stroke solid.
void apply_dashes(dori_canvas::gfx::Paint& paint, const style::BorderLayer& layer);

// The SVG path placed in the box less the insets: stretched to it with
// `scale`, else centred in it with `position`, else as written. Nothing
// when the text does not parse, or when it is to be stretched and has no
// width or height.
std::optional<dori_canvas::gfx::Path> region_shape(bool scale, bool position, std::string_view path,
                                                   const css::Insets& insets, double width, double height);

// The stops with their offsets clamped to 0..1, in the order given.
std::vector<dori_canvas::gfx::GradientStop> gradient_stops(std::span<const css::Stop> stops);

// False for the whole run when DORI_NO_PAINT_CACHE is set, to any value.
bool paint_cache_enabled();

// A name's declared value as the node sees it (its own declarations, then
// its ancestors'); nothing for a stale node.
color::Lookup declared_resolver(const ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::paint

namespace dori_ui::css {
inline void apply_border_dash(dori_canvas::gfx::Paint& paint, const style::BorderLayer& layer) {
  paint::apply_dashes(paint, layer);
}
inline std::optional<dori_canvas::gfx::Path> style_shape_path(bool scale, bool position, std::string_view path,
                                                              const Insets& insets, double width, double height) {
  return paint::region_shape(scale, position, path, insets, width, height);
}
using paint::gradient_stops;
}  // namespace dori_ui::css
