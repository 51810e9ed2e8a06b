// The visual bounds of a node in its own coordinates.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/ui/paint/shape.hpp"
#include "dori/ui/text_flow.hpp"
#include "dori/ui/ui/stroked_bounds.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/text_measure.hpp"

namespace dori_ui::ui {

namespace {

using dori_canvas::gfx::Path;
using dori_canvas::gfx::Point;
using dori_canvas::gfx::Rect;

// Answers the box a node takes up in its own coordinates, chosen by the node's kind in
// `Ui::bounds_in_local`: a group unites its visible children's boxes, a text is measured or takes
// its place in a flow, and kinds without a case of their own give their width and height. Shapes
// go through `shape_bounds`, which looks up SVG outlines and stroked figures in caches before
// `measure_shape_bounds` does the work. The caches and the count of measurements are per thread,
// so they need no lock. A box with a negative width or height counts as no box and is left out of
// unions.
bool negative(const Bounds& b) { return b.width < 0 || b.height < 0; }

// The smallest box holding both.
Bounds unite(const Bounds& a, const Bounds& b) {
  const double left = std::min(a.x, b.x);
  const double top = std::min(a.y, b.y);
  // The far edges are compared, not the sizes: {0, 0, 10, 10} and {5, -5, 10, 10} give {0, -5, 15,
  // 15}. A negative box would pull an edge inwards, so callers sort those out first.
  return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

Bounds from_rect(const Rect& r) { return {r.left, r.top, r.width(), r.height()}; }

Bounds image_view_bounds(const node::ImageViewData& v) {
  if (!v.image) return {0, 0, std::max(v.fit_width, 0.0), std::max(v.fit_height, 0.0)};
  // A viewport's size is taken as it is; only the image's own pixel counts are scaled by
  // `pixel_side`.
  double w = v.viewport ? v.viewport->width : v.image->width() * v.pixel_side;
  double h = v.viewport ? v.viewport->height : v.image->height() * v.pixel_side;
  if (v.fit_width > 0 || v.fit_height > 0) {
    if (v.preserve_ratio) {
      const double by_width = v.fit_width / w;
      const double by_height = v.fit_height / h;
      // The smaller ratio wins, so the picture fits inside both limits: 200 by 100 fitted to 100
      // by 100 has ratios 0.5 and 1 and becomes 100 by 50. A fit of 0 sets no limit, so its ratio
      // must not be picked while the other side has one.
      const bool use_width = v.fit_width > 0 && (!(v.fit_height > 0) || std::isnan(by_height) || by_height > by_width);
      const double scale = use_width ? by_width : by_height;
      w *= scale;
      h *= scale;
    } else {
      if (v.fit_width > 0) w = v.fit_width;
      if (v.fit_height > 0) h = v.fit_height;
    }
  }
  return {0, 0, w, h};
}

dori_canvas::gfx::Cap cap_of(css::StrokeLineCap c) {
  switch (c) {
    case css::StrokeLineCap::Round: return dori_canvas::gfx::Cap::Round;
    case css::StrokeLineCap::Square: return dori_canvas::gfx::Cap::Square;
    case css::StrokeLineCap::Butt: break;
  }
  return dori_canvas::gfx::Cap::Butt;
}

dori_canvas::gfx::Join join_of(css::StrokeLineJoin j) {
  switch (j) {
    case css::StrokeLineJoin::Round: return dori_canvas::gfx::Join::Round;
    case css::StrokeLineJoin::Bevel: return dori_canvas::gfx::Join::Bevel;
    case css::StrokeLineJoin::Miter: break;
  }
  return dori_canvas::gfx::Join::Miter;
}

// The corners of a square cap at both ends of every open contour.
void add_square_cap_corners(const Path& path, double half, std::vector<Point>& out) {
  const std::vector<Path::Verb>& verbs = path.verbs();
  const std::vector<Point>& pts = path.points();
  auto cap = [&](Point end, Point toward) {
    const double dx = end.x - toward.x;
    const double dy = end.y - toward.y;
    const double len = std::hypot(dx, dy);
    // A zero length leaves no direction to extend the cap in, and dividing by it would put NaN
    // into the box.
    if (!(len > 0)) return;
    // For a line from (0, 0) to (10, 0) and a half width of 2, the far end has d = (2, 0) and nrm
    // = (0, 2), giving the corners (12, 2) and (12, -2).
    const Point d{dx / len * half, dy / len * half};  // outwards along the tangent
    const Point nrm{-d.y, d.x};
    out.push_back({end.x + d.x + nrm.x, end.y + d.y + nrm.y});
    out.push_back({end.x + d.x - nrm.x, end.y + d.y - nrm.y});
  };
  // Index of the next unread point. It must advance by as many points as each verb owns, or all
  // later contours read the wrong ones.
  std::size_t k = 0;
  std::vector<Point> contour;
  auto finish = [&](bool closed) {
    // Curves leave their control points in `contour`, so the neighbour of an end point gives the
    // curve's tangent there. A closed contour has no ends, and a single point has no direction.
    if (!closed && contour.size() >= 2) {
      cap(contour.front(), contour[1]);
      cap(contour.back(), contour[contour.size() - 2]);
    }
    contour.clear();
  };
  for (Path::Verb v : verbs) {
    switch (v) {
      case Path::Verb::Move:
        // A new contour starts, so the one before it, if not closed already, ends open.
        finish(false);
        contour.push_back(pts[k++]);
        break;
      case Path::Verb::Line: contour.push_back(pts[k++]); break;
      case Path::Verb::Quad:
        contour.insert(contour.end(), pts.begin() + static_cast<std::ptrdiff_t>(k), pts.begin() + static_cast<std::ptrdiff_t>(k + 2));
        k += 2;
        break;
      case Path::Verb::Cubic:
        contour.insert(contour.end(), pts.begin() + static_cast<std::ptrdiff_t>(k), pts.begin() + static_cast<std::ptrdiff_t>(k + 3));
        k += 3;
        break;
      case Path::Verb::Close: finish(true); break;
    }
  }
  // No verb follows the last contour to end it.
  finish(false);
}

Bounds measure_shape_bounds(const node::Shape& shape, const style::Style& style) {
  Bounds geometric;
  const std::optional<Path> path = paint::shape_path(shape);
  if (const auto* r = std::get_if<node::Rectangle>(&shape.geometry)) {
    geometric = {r->x, r->y, r->width, r->height};
  } else if (const auto* c = std::get_if<node::Circle>(&shape.geometry)) {
    geometric = {c->center_x - c->radius, c->center_y - c->radius, 2 * c->radius, 2 * c->radius};
  } else if (const auto* e = std::get_if<node::Ellipse>(&shape.geometry)) {
    geometric = {e->center_x - e->radius_x, e->center_y - e->radius_y, 2 * e->radius_x, 2 * e->radius_y};
  } else if (const auto* l = std::get_if<node::Line>(&shape.geometry)) {
    geometric = {std::min(l->start_x, l->end_x), std::min(l->start_y, l->end_y), std::abs(l->start_x - l->end_x),
                 std::abs(l->start_y - l->end_y)};
  } else if (path) {
    geometric = from_rect(path->tight_bounds());
  }
  // An inside stroke adds nothing beyond the geometry, and without a path there is nothing to
  // stroke.
  if (!style.stroke || !path || style.stroke_type == style::StrokePlacement::Inside) return geometric;
  // The path's stroke lies centred on the outline, half its width on each side. An outside stroke
  // of 3 is therefore measured as one of 6, which reaches 3 outwards.
  const double width = style.stroke_width * (style.stroke_type == style::StrokePlacement::Outside ? 2 : 1);
  Rect stroke = path->stroke_bounds({width, cap_of(style.stroke_line_cap), join_of(style.stroke_line_join), 4.0});
  // Round caps are counted as far as the corners square ones would have. On a level line both
  // reach equally far; on a diagonal with a half width of 5 the box goes about 7.07 past the end
  // instead of 5.
  if (style.stroke_line_cap == css::StrokeLineCap::Round) {
    std::vector<Point> corners;
    add_square_cap_corners(*path, width / 2, corners);
    for (Point p : corners) {
      stroke = {std::min(stroke.left, p.x), std::min(stroke.top, p.y), std::max(stroke.right, p.x),
                std::max(stroke.bottom, p.y)};
    }
  }
  const Bounds stroked = from_rect(stroke);
  // With only one usable box, that one is the answer.
  if (negative(geometric)) return stroked;
  if (negative(stroked)) return geometric;
  return unite(geometric, stroked);
}

// What an outline's bounds depend on besides its text.
struct OutlineLook {
  bool stroked = false;
  double width = 0;
  css::StrokeLineCap cap = css::StrokeLineCap::Butt;
  css::StrokeLineJoin join = css::StrokeLineJoin::Miter;
  style::StrokePlacement placement = style::StrokePlacement::Centered;
  bool operator==(const OutlineLook&) const = default;
};

// Together with `std::equal_to<>` this lets the cache be searched by a string view, without
// building a string for each lookup.
struct OutlineHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// More distinct outline texts than this empty the cache and start it again.
constexpr std::size_t kMaxOutlines = 1024;

// Counts this thread's measurements made on the cached routes, so a hit leaves it as it was.
thread_local std::uint64_t stroke_bounds_measured = 0;

// A stroked figure of numbers only (a rectangle, circle, ellipse, line or
// arc): its shape tag and numbers, bit for bit, with the look of its stroke.
struct FigureKey {
  // Slot 0 holds the shape tag and the other seven the numbers. An arc fills them all, so a figure
  // with more numbers needs a larger array.
  std::array<std::uint64_t, 8> numbers{};
  OutlineLook look;
  bool operator==(const FigureKey&) const = default;
};

struct FigureHash {
  std::size_t operator()(const FigureKey& key) const {
    // Cap, join and placement are left out of the hash; keys differing only there collide, and
    // equality tells them apart.
    std::size_t h = std::hash<double>{}(key.look.width);
    for (const std::uint64_t n : key.numbers) h = h * 1099511628211u ^ std::hash<std::uint64_t>{}(n);
    return h;
  }
};

std::optional<FigureKey> figure_key(const node::Shape& shape, const OutlineLook& look) {
  const auto numbers = [&](std::initializer_list<double> values) {
    FigureKey key{{}, look};
    // Without the tag, an ellipse and a line with the same four numbers would share one entry.
    key.numbers[0] = shape.geometry.index();
    std::size_t i = 1;
    for (const double v : values) key.numbers[i++] = std::bit_cast<std::uint64_t>(v);
    return key;
  };
  if (const auto* r = std::get_if<node::Rectangle>(&shape.geometry)) {
    return numbers({r->x, r->y, r->width, r->height, r->arc_width, r->arc_height});
  }
  if (const auto* c = std::get_if<node::Circle>(&shape.geometry)) return numbers({c->center_x, c->center_y, c->radius});
  if (const auto* e = std::get_if<node::Ellipse>(&shape.geometry)) {
    return numbers({e->center_x, e->center_y, e->radius_x, e->radius_y});
  }
  if (const auto* l = std::get_if<node::Line>(&shape.geometry)) return numbers({l->start_x, l->start_y, l->end_x, l->end_y});
  if (const auto* a = std::get_if<node::Arc>(&shape.geometry)) {
    return numbers({a->center_x, a->center_y, a->radius_x, a->radius_y, a->start_angle, a->length,
                    static_cast<double>(a->type)});
  }
  // Other geometries have no key, and `figure_bounds` measures them on each call.
  return std::nullopt;
}

// More distinct stroked figures than this empty the cache and start it
// again (each entry a fixed 150 bytes or so).
constexpr std::size_t kMaxFigures = 1024;

// A stroked figure's bounds, kept per figure and look: a row of swatches
// repeats one circle, and a layout asks each for its size many times.
Bounds figure_bounds(const node::Shape& shape, const style::Style& style, const OutlineLook& look) {
  const std::optional<FigureKey> key = figure_key(shape, look);
  if (!key) {
    ++stroke_bounds_measured;
    return measure_shape_bounds(shape, style);
  }
  thread_local std::unordered_map<FigureKey, Bounds, FigureHash> kept;
  if (const auto it = kept.find(*key); it != kept.end()) return it->second;
  if (kept.size() >= kMaxFigures) kept.clear();
  ++stroke_bounds_measured;
  const Bounds bounds = measure_shape_bounds(shape, style);
  kept.emplace(*key, bounds);
  return bounds;
}

// An SVG outline's bounds, kept per text and look: an icon repeats one
// outline many times, and finding a stroke's extent is costly; so are
// other stroked figures'.
Bounds shape_bounds(const node::Shape& shape, const style::Style& style) {
  const auto* svg = std::get_if<node::SvgPath>(&shape.geometry);
  const bool stroked = style.stroke && style.stroke_type != style::StrokePlacement::Inside;
  // A NaN width never equals itself, so it would miss the cache and add an entry each time.
  // Unstroked plain figures are read straight from their numbers and gain nothing from being kept.
  if (!std::isfinite(style.stroke_width) || (!svg && !stroked)) return measure_shape_bounds(shape, style);
  const OutlineLook look{style.stroke.has_value(), style.stroke_width, style.stroke_line_cap, style.stroke_line_join,
                         style.stroke_type};
  if (!svg) return figure_bounds(shape, style, look);
  if (!svg->path) return measure_shape_bounds(shape, style);
  thread_local std::unordered_map<std::string, std::vector<std::pair<OutlineLook, Bounds>>, OutlineHash,
                                  std::equal_to<>>
      kept;
  auto it = kept.find(std::string_view(*svg->path));
  if (it == kept.end()) {
    // Emptied before the new entry goes in, as clearing afterwards would leave `it` dangling for
    // the lines below.
    if (kept.size() >= kMaxOutlines) kept.clear();
    it = kept.emplace(*svg->path, std::vector<std::pair<OutlineLook, Bounds>>{}).first;
  }
  // One text can be drawn with several strokes, so its looks are searched in turn.
  for (const auto& [seen, bounds] : it->second) {
    if (seen == look) return bounds;
  }
  ++stroke_bounds_measured;
  const Bounds bounds = measure_shape_bounds(shape, style);
  it->second.emplace_back(look, bounds);
  return bounds;
}

}  // namespace

// Gives the calling thread's count only.
std::uint64_t stroked_bounds_measured() { return stroke_bounds_measured; }

Bounds Ui::bounds_in_local(NodeId id) const {
  const node::Node* n = node(id);
  if (!n) return {};
  switch (n->kind.tag()) {
    case node::KindTag::Group: {
      std::optional<Bounds> box;
      for (NodeId c : n->children) {
        const node::Node* child = node(c);
        if (!child || !child->visible) continue;
        // Taken in the group's own coordinates, so the children's boxes can be united directly.
        const Bounds b = bounds_in_parent(c);
        // A negative box gives way to the next child's, so the group's box is negative only when
        // every visible child's is.
        if (!box || negative(*box)) {
          box = b;
        } else if (!negative(b)) {
          box = unite(*box, b);
        }
      }
      return box.value_or(Bounds{});
    }
    case node::KindTag::Text: {
      const auto& text = *n->kind.get<node::TextData>();
      const node::Node* parent = n->parent ? node(*n->parent) : nullptr;
      // The flow has already placed this text, so its box is used instead of measuring the text
      // alone.
      if (text.laid_out && parent && parent->kind.tag() == node::KindTag::TextFlow) {
        return {text.laid_out->x, text.laid_out->y, text.laid_out->width, text.laid_out->height};
      }
      // Alone, the baseline is at y 0.
      const layout::TextMetrics t = layout::measure_text(*n->computed, text.text ? *text.text : std::string_view(),
                                                         text.wrapping_width, n->computed->line_spacing);
      // The box starts above the baseline: an ascent of 12 and a height of 15 span y from -12 to
      // 3.
      return {0, -t.ascent, text.wrapping_width > 0 ? std::max(t.width, 0.0) : t.width, t.height};
    }
    case node::KindTag::ImageView: return image_view_bounds(*n->kind.get<node::ImageViewData>());
    case node::KindTag::Shape: return shape_bounds(*n->kind.get<node::Shape>(), *n->computed);
    case node::KindTag::Canvas: {
      const auto& c = *n->kind.get<node::CanvasData>();
      return {0, 0, c.width, c.height};
    }
    default: return {0, 0, n->width, n->height};
  }
}

}  // namespace dori_ui::ui
