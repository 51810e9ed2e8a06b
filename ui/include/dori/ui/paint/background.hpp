#pragma once
// Backgrounds and borders of a computed style, and style paints turned
// into drawing-layer paints.

#include <cstddef>
#include <cstdint>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::paint {

class FillCache;

// The colour with each channel limited to 0..1.
dori_canvas::gfx::Rgba rgba(const color::Color& color);
// True for a colour paint that is fully transparent.
bool transparent(const css::Paint& paint);

// A corner's radii in pixels across and down.
struct CornerRadius {
  double x = 0;
  double y = 0;
  bool operator==(const CornerRadius&) const = default;
};
// A corner radius for a box of that size: a percentage takes the width
// across and the height down, so 50% rounds a box into an ellipse.
CornerRadius resolve_radius(const value::Dimension& radius, double width, double height, double font_size);

// The fill's box less its insets with its four rounded corners.
dori_canvas::gfx::RRect fill_rrect(const css::BackgroundFill& fill, double width, double height, double font_size);

// An anti-aliased fill paint; gradients given in proportions are mapped
// onto `bounds`.
dori_canvas::gfx::Paint make_paint(const css::Paint& paint, const dori_canvas::gfx::Rect& bounds);

// Every fill from `first_fill` on, then every border, in the node's own
// coordinates; nothing for a box without area. With a cache, large
// gradient fills are drawn from its pictures (`frame` is the Ui's paint
// frame counter).
void paint_background(dori_canvas::gfx::Canvas& canvas, const style::Style& style, double width, double height,
                      FillCache* cache = nullptr, std::uint64_t frame = 0, std::size_t first_fill = 0);
// The fills from `first` to before `end`, as paint_background draws them
// (the box must have area).
void paint_fills(dori_canvas::gfx::Canvas& canvas, const style::Style& style, double width, double height,
                 std::size_t first, std::size_t end, FillCache* cache, std::uint64_t frame);
// How many of the style's fills, from its first on, are the rounded box
// `outline` to the bit (none for a shaped style or a box without area): a
// clip to that outline cuts nothing of them.
std::size_t fills_on(const style::Style& style, double width, double height, const dori_canvas::gfx::RRect& outline);
// The box of that size with all that paint_background draws around it
// (fills and borders with outward insets, outside strokes), before
// anti-aliasing.
dori_canvas::gfx::Rect background_bounds(const style::Style& style, double width, double height);

}  // namespace dori_ui::paint
