/*
 * Draws the fills and borders of a box from its style, and measures the area they may cover. Fills
 * go down in list order and borders over them. A style with a shape draws a path from region_shape
 * for each, other styles a rounded box made from insets and radii. A caller can paint the leading
 * fills that fills_on counts before it sets a clip, then pass that count to paint_background so
 * they are not drawn twice. Caches are optional: where one is absent or declines, the same
 * geometry is drawn directly.
 */
#include "dori/ui/paint/background.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/paint/conversions.hpp"
#include "dori/ui/paint/fill_cache.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Paint;
using dori_canvas::gfx::Path;
using dori_canvas::gfx::Point;
using dori_canvas::gfx::Rect;
using dori_canvas::gfx::RRect;

using Radii = std::array<CornerRadius, 4>;

// The size passed in is the node's whole size, not the inset box: a 50% corner on a 200 by 100
// node is 100 by 50 whatever the insets.
Radii radii_of(const style::CornerRadii& radii, double width, double height, double font_size) {
  Radii out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = resolve_radius(radii.corners[i], width, height, font_size);
  return out;
}

RRect rounded(const Rect& rect, const Radii& r) {
  return RRect::make(rect, {{{r[0].x, r[0].y}, {r[1].x, r[1].y}, {r[2].x, r[2].y}, {r[3].x, r[3].y}}});
}

// Unit coordinates onto the bounds.
dori_canvas::gfx::Matrix unit_box(const Rect& b) {
  // The scale applies before the move: on bounds from 10, 20 to 110, 70 the unit point 0.5, 0.5
  // lands on 60, 45. The floor of 0.001 keeps the matrix invertible when a side has no length.
  return dori_canvas::gfx::Matrix::translate(b.left, b.top) *
         dori_canvas::gfx::Matrix::scale(std::max(b.right - b.left, 0.001), std::max(b.bottom - b.top, 0.001));
}

// A proportional gradient spans `bounds`, the line the stroke is centred on, not the wider area
// the stroke covers.
Paint stroke_paint(const css::Paint& paint, const Rect& bounds, double width) {
  Paint p = make_paint(paint, bounds);
  p.style = Paint::Style::Stroke;
  p.stroke.width = width;
  return p;
}

// One side of a non-uniform border: half of each corner arc it meets and
// its straight edge. Corners: 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left; side s runs from corner s to corner s + 1.
Path side_path(const Rect& b, const std::array<double, 4>& r, int side) {
  const std::array<Point, 4> corner{{{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}}};
  // Each arc's oval, from the corner inwards.
  auto oval = [&](int c) {
    const double d = 2 * r[c];
    const double x = c == 1 || c == 2 ? b.right - d : b.left;
    const double y = c >= 2 ? b.bottom - d : b.top;
    return Rect::xywh(x, y, d, d);
  };
  const int first = side;
  const int second = (side + 1) % 4;
  // Arc starts: the first corner's second half, the second corner's first half.
  const double start_first = 225 + 90 * side;
  // Angles run clockwise from the right. The top side, 0, sweeps 225 to 270 at the top-left corner
  // and 270 to 315 at the top-right, where side 1 takes over at 315, so neighbours meet halfway
  // round the corner.
  const double start_second = 270 + 90 * side;
  Path path;
  if (r[first] > 0) {
    path.add_arc(oval(first), start_first, 45);
  } else {
    path.move_to(corner[first].x, corner[first].y);
  }
  if (r[second] > 0) {
    path.add_arc(oval(second), start_second, 45, true);
  } else {
    path.line_to(corner[second].x, corner[second].y);
  }
  return path;
}

}  // namespace

// Counts only the unbroken run at the front. With fills inset by 0, 1 and 0 on an outline without
// insets the answer is 1: taking the third as well would paint it beneath the second. The match is
// exact equality, and a shape or an empty size gives 0.
std::size_t fills_on(const style::Style& style, double width, double height, const RRect& outline) {
  if (style.shape || !(width > 0) || !(height > 0)) return 0;
  std::size_t count = 0;
  while (count < style.backgrounds.size() &&
         fill_rrect(style.backgrounds[count], width, height, style.font_size) == outline) {
    ++count;
  }
  return count;
}

void paint_fills(dori_canvas::gfx::Canvas& canvas, const style::Style& style, double width, double height,
                 std::size_t first, std::size_t end, FillCache* cache, std::uint64_t frame) {
  // The range is half open, and its indices include transparent fills just as fills_on counts
  // them, so one call's end can be the next one's start.
  end = std::min(end, style.backgrounds.size());
  for (std::size_t i = first; i < end; ++i) {
    const css::BackgroundFill& fill = style.backgrounds[i];
    if (transparent(fill.paint)) continue;
    if (style.shape) {
      if (auto path = region_shape(style.scale_shape, style.position_shape, *style.shape, fill.insets, width, height)) {
        canvas.draw_path(*path, make_paint(fill.paint, path->bounds()));
      }
      continue;
    }
    const Rect box{fill.insets.left, fill.insets.top, width - fill.insets.right, height - fill.insets.bottom};
    // Insets can use up the whole box; such a fill is dropped before the cache is asked.
    if (box.empty()) continue;
    const RRect rr = fill_rrect(fill, width, height, style.font_size);
    if (cache && cache->draw(canvas, fill.paint, rr, frame)) continue;
    canvas.draw_rrect(rr, make_paint(fill.paint, rr.rect()));
  }
}

namespace {

// The box a border's strokes are centred on: inside its insets, moved in
// or out by half its widths for an inside or outside placement.
Rect border_box(const css::BorderStroke& border, double width, double height) {
  const double f = border.placement == style::StrokePlacement::Inside    ? 0.5
                   : border.placement == style::StrokePlacement::Outside ? -0.5
                                                                          : 0.0;
  const css::Insets& w = border.widths;
  // An inside border 4 wide on a box 100 wide without insets is centred on 2 and 98, so its stroke
  // covers 0 to 4 and 96 to 100.
  return {border.insets.left + f * w.left, border.insets.top + f * w.top, width - border.insets.right - f * w.right,
          height - border.insets.bottom - f * w.bottom};
}

// A border's stroke, through the coverage the cache keeps when it takes it.
void stroke_path(dori_canvas::gfx::Canvas& canvas, const Path& path, const Paint& paint, StrokeCache* strokes,
                 std::uint64_t frame) {
  if (strokes && strokes->draw(canvas, path, paint, frame)) return;
  canvas.draw_path(path, paint);
}

void paint_border(dori_canvas::gfx::Canvas& canvas, const css::BorderStroke& border, double width, double height,
                  double font_size, StrokeCache* strokes, std::uint64_t frame) {
  const css::Insets& w = border.widths;
  const Rect b = border_box(border, width, height);
  // Only an inverted box is dropped; one of exactly zero width or height still gets its strokes.
  if (b.right < b.left || b.bottom < b.top) return;
  const Radii r = radii_of(border.radii, width, height, font_size);
  const auto& p = border.paints;
  // One closed outline can carry only one paint and one width, so a single differing side sends
  // all four through the side-by-side drawing below.
  const bool uniform = css::same_paint(p[0], p[1]) && css::same_paint(p[0], p[2]) && css::same_paint(p[0], p[3]) &&
                       w.top == w.right && w.top == w.bottom && w.top == w.left;
  if (uniform) {
    if (!(w.top > 0) || transparent(p[0])) return;
    Paint paint = stroke_paint(p[0], b, w.top);
    apply_dashes(paint, border);
    const RRect rr = rounded(b, r);
    if (rr.is_rect()) {
      canvas.draw_rect(rr.rect(), paint);
    } else {
      Path path;
      path.add_rrect(rr);
      stroke_path(canvas, path, paint, strokes, frame);
    }
    return;
  }
  // Sides painted one by one meet on circular corners.
  std::array<double, 4> circle{};
  for (std::size_t i = 0; i < 4; ++i) {
    // Half the box's sides cap the radius so that two corners cannot overlap: a 40 by 20 corner on
    // a 100 by 30 box becomes a circle of 15.
    circle[i] = std::max(std::min({r[i].x, r[i].y, b.width() / 2, b.height() / 2}), 0.0);
  }
  const std::array<double, 4> widths{w.top, w.right, w.bottom, w.left};
  for (int side = 0; side < 4; ++side) {
    // The negated comparison skips a NaN width too.
    if (!(widths[side] > 0) || transparent(p[side])) continue;
    Paint paint = stroke_paint(p[side], b, widths[side]);
    apply_dashes(paint, border);
    stroke_path(canvas, side_path(b, circle, side), paint, strokes, frame);
  }
}

}  // namespace

dori_canvas::gfx::Rgba rgba(const color::Color& c) {
  auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
  return {unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha)};
}

CornerRadius resolve_radius(const value::Dimension& radius, double width, double height, double font_size) {
  switch (radius.unit) {
    case value::Unit::Em:
      return {radius.number * font_size, radius.number * font_size};
    case value::Unit::Percent:
      // A NaN height stands for one not known, and the width then serves both axes.
      return {radius.number / 100 * width, radius.number / 100 * (std::isnan(height) ? width : height)};
    case value::Unit::Px:
      break;
  }
  return {radius.number, radius.number};
}

RRect fill_rrect(const css::BackgroundFill& fill, double width, double height, double font_size) {
  const Rect rect{fill.insets.left, fill.insets.top, width - fill.insets.right, height - fill.insets.bottom};
  return rounded(rect, radii_of(fill.radii, width, height, font_size));
}

// `bounds` matters only to proportional gradients; other gradients and image patterns stay in the
// coordinates of the node.
Paint make_paint(const css::Paint& paint, const Rect& bounds) {
  using dori_canvas::gfx::Shader;
  using dori_canvas::gfx::TileMode;
  Paint out;
  out.anti_alias = true;
  if (const auto* c = std::get_if<color::Color>(&paint)) {
    out.color = rgba(*c);
  } else if (const auto* lg = std::get_if<std::shared_ptr<const css::LinearGradient>>(&paint)) {
    const css::LinearGradient& g = **lg;
    // Reflecting wins when both flags are set.
    const TileMode tile = g.reflect ? TileMode::Mirror : g.repeat ? TileMode::Repeat : TileMode::Clamp;
    out.shader = Shader::linear({g.start_x, g.start_y}, {g.end_x, g.end_y}, gradient_stops(g.stops), tile,
                                g.proportional ? unit_box(bounds) : dori_canvas::gfx::Matrix{});
  } else if (const auto* rg = std::get_if<std::shared_ptr<const css::RadialGradient>>(&paint)) {
    const css::RadialGradient& g = **rg;
    Point center{g.center_x, g.center_y};
    double radius = g.radius;
    dori_canvas::gfx::Matrix local;
    const double bw = bounds.right - bounds.left;
    const double bh = bounds.bottom - bounds.top;
    if (g.center_proportional && g.radius_proportional) {
      // With both proportional the whole gradient is stretched by the matrix, so its circles turn
      // into ellipses on a box that is not square.
      local = unit_box(bounds);
    } else if (g.center_proportional) {
      center = {bounds.left + center.x * bw, bounds.top + center.y * bh};
    } else if (g.radius_proportional) {
      // The shorter side counts, which keeps the circle round: 0.5 on a 200 by 100 box gives 50.
      radius *= std::min(bw, bh);
    }
    // The focus must stay strictly inside the circle, as a conical gradient degenerates on its
    // edge. A distance of 0.5 at 90 degrees with radius 40 puts it 20 below the centre.
    const double distance = std::clamp(g.focus_distance, -0.99, 0.99);
    const double angle = g.focus_angle * M_PI / 180;
    const Point focus{center.x + distance * radius * std::cos(angle), center.y + distance * radius * std::sin(angle)};
    out.shader = Shader::two_point_conical(focus, 0, center, std::max(radius, 0.0001), gradient_stops(g.stops),
                                           TileMode::Clamp, local);
  } else {
    const css::ImagePattern& pattern = *std::get<std::shared_ptr<const css::ImagePattern>>(paint);
    const auto& frames = pattern.image.frames();
    // The size checks also guard the divisions below. Only the first frame of an animated picture
    // is used.
    if (!frames.empty() && pattern.image.width() > 0 && pattern.image.height() > 0) {
      const auto local = dori_canvas::gfx::Matrix::translate(pattern.x, pattern.y) *
                         dori_canvas::gfx::Matrix::scale(pattern.width / pattern.image.width(),
                                                         pattern.height / pattern.image.height());
      out.shader = Shader::image(frames.front().image, TileMode::Repeat, dori_canvas::gfx::Sampling::Linear, local);
    }
  }
  return out;
}

void paint_background(dori_canvas::gfx::Canvas& canvas, const style::Style& style, double width, double height,
                      FillCache* cache, std::uint64_t frame, std::size_t first_fill) {
  if (!(width > 0) || !(height > 0)) return;
  paint_fills(canvas, style, width, height, first_fill, style.backgrounds.size(), cache, frame);
  for (const css::BorderStroke& border : style.borders) {
    if (style.shape) {
      if (transparent(border.paints[0])) continue;
      if (auto path = region_shape(style.scale_shape, style.position_shape, *style.shape, border.insets, width, height)) {
        // Along a shape a border is one stroke, with the first paint and the top width for the
        // whole path.
        canvas.draw_path(*path, stroke_paint(border.paints[0], path->bounds(), border.widths.top));
      }
      continue;
    }
    paint_border(canvas, border, width, height, style.font_size, cache ? &cache->strokes() : nullptr, frame);
  }
}

Rect background_bounds(const style::Style& style, double width, double height) {
  // Starting from the node's own box means the result never gets smaller than it, even when every
  // fill is inset.
  Rect out{0, 0, width, height};
  if (!(width > 0) || !(height > 0)) return out;
  auto add = [&out](const Rect& r) {
    if (!r.finite()) return;
    const Rect s = r.sorted();
    out = {std::min(out.left, s.left), std::min(out.top, s.top), std::max(out.right, s.right),
           std::max(out.bottom, s.bottom)};
  };
  auto shape = [&](const css::Insets& insets) {
    return region_shape(style.scale_shape, style.position_shape, *style.shape, insets, width, height);
  };
  for (const css::BackgroundFill& fill : style.backgrounds) {
    if (transparent(fill.paint)) continue;
    if (!style.shape) {
      add({fill.insets.left, fill.insets.top, width - fill.insets.right, height - fill.insets.bottom});
    } else if (const std::optional<Path> path = shape(fill.insets)) {
      add(path->bounds());
    }
  }
  for (const css::BorderStroke& border : style.borders) {
    const css::Insets& w = border.widths;
    // Half the widest side is added all round, so uneven borders give a box that may be too large
    // but not too small. An outside border 4 wide on a 100 by 100 node is centred on -2 and 102
    // and reaches -4 and 104.
    const double half = std::max({w.top, w.right, w.bottom, w.left, 0.0}) / 2;
    if (!style.shape) {
      add(border_box(border, width, height).outset(half, half));
    } else if (const std::optional<Path> path = shape(border.insets)) {
      add(path->bounds().outset(half, half));
    }
  }
  return out;
}

// Only a plain colour with alpha exactly 0 counts; a gradient or image is treated as visible
// whatever its contents.
bool transparent(const css::Paint& paint) {
  const auto* c = std::get_if<color::Color>(&paint);
  return c && c->alpha == 0;
}

}  // namespace dori_ui::paint
