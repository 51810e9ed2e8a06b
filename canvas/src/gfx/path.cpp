/*
 * Stores paths as two parallel lists, verbs and points, and builds rectangles, ovals, rounded
 * rectangles and arcs out of the basic move, line, curve and close calls. Each verb owns a fixed
 * number of points (one for a move or line, two for a quad, three for a cubic, none for a close),
 * so the lists must grow and shrink together. start_ remembers where the current contour began and
 * open_ whether it can still be extended. Measuring and hit testing replay the path through emit
 * into a small cairo context kept per thread.
 */
#include "dori/canvas/gfx/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cairo_ptr.hpp"

namespace dori_canvas::gfx {

namespace {

// Control-point distance for a quarter ellipse drawn as one cubic.
constexpr double kQuarter = 0.5522847498307936;
constexpr double kDegrees = std::numbers::pi / 180.0;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// A 1x1 context that only measures paths.
cairo_t* scratch() {
  // One context per thread avoids both locking and creating a surface for each query. Its 1x1 size
  // does not limit results, as cairo's path extents and hit tests ignore surface dimensions.
  thread_local CairoPtr cr = [] {
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    return CairoPtr(cairo_create(s.get()));
  }();
  return cr.get();
}

Rect extents_rect(double x1, double y1, double x2, double y2) {
  // Only a box collapsed in both directions becomes empty; a horizontal line keeps its width with
  // zero height.
  if (x2 <= x1 && y2 <= y1) return {};
  return {x1, y1, x2, y2};
}

bool all_finite(std::span<const Point> points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

}  // namespace

// Produces a rounded rectangle whose radii fit its sides. The rectangle is sorted first, so width
// and height are not negative when the radii are checked, and a non-finite one yields an empty
// shape with default radii.
RRect RRect::make(const Rect& rect, const std::array<Point, 4>& radii) {
  RRect out;
  out.rect_ = rect.sorted();
  if (!out.rect_.finite()) {
    out.rect_ = {};
    return out;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    Point r = radii[i];
    // A corner needs both radii positive; if either is zero, negative or not finite, the corner
    // becomes square.
    if (!(std::isfinite(r.x) && std::isfinite(r.y)) || r.x <= 0 || r.y <= 0) r = {0, 0};
    out.radii_[i] = r;
  }
  // One factor for all corners so that no two radii on a side overlap.
  const double w = out.rect_.width();
  const double h = out.rect_.height();
  double scale = 1.0;
  auto fit = [&scale](double a, double b, double limit) {
    // On a side of length 100, radii 80 and 40 give the factor 100 / 120 = 0.83 and shrink to
    // about 66.7 and 33.3. The smallest factor of the four sides wins, which keeps the corner
    // proportions.
    if (a + b > limit && a + b > 0) scale = std::min(scale, limit / (a + b));
  };
  const auto& r = out.radii_;
  fit(r[0].x, r[1].x, w);
  fit(r[1].y, r[2].y, h);
  fit(r[2].x, r[3].x, w);
  fit(r[3].y, r[0].y, h);
  if (scale < 1.0) {
    for (Point& p : out.radii_) {
      p.x *= scale;
      p.y *= scale;
    }
  }
  return out;
}

bool RRect::operator==(const RRect& other) const {
  const Rect& r = rect_;
  const Rect& s = other.rect_;
  return r.left == s.left && r.top == s.top && r.right == s.right && r.bottom == s.bottom &&
         std::equal(radii_.begin(), radii_.end(), other.radii_.begin(),
                    [](Point p, Point q) { return p.x == q.x && p.y == q.y; });
}

bool RRect::is_rect() const {
  // One zero radius is enough to make a corner square.
  return std::all_of(radii_.begin(), radii_.end(), [](Point p) { return p.x == 0 || p.y == 0; });
}

// Guarantees that each drawing verb follows a move. An empty path starts at the origin, and
// drawing after a close begins a new contour at the point where the closed one started.
void Path::ensure_start() {
  if (verbs_.empty()) {
    move_to(0, 0);
  } else if (verbs_.back() == Verb::Close) {
    move_to(start_.x, start_.y);
  }
}

void Path::move_to(double x, double y) {
  // Successive moves collapse into the last one, so no contour consists of a lone move followed by
  // another.
  if (!verbs_.empty() && verbs_.back() == Verb::Move) {
    points_.back() = {x, y};
  } else {
    verbs_.push_back(Verb::Move);
    points_.push_back({x, y});
  }
  start_ = {x, y};
  open_ = true;
}

void Path::line_to(double x, double y) {
  ensure_start();
  verbs_.push_back(Verb::Line);
  points_.push_back({x, y});
}

void Path::quad_to(double x1, double y1, double x2, double y2) {
  ensure_start();
  verbs_.push_back(Verb::Quad);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
}

void Path::cubic_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  ensure_start();
  verbs_.push_back(Verb::Cubic);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  points_.push_back({x3, y3});
}

void Path::close() {
  // Closing an empty or already closed path adds no verb.
  if (!verbs_.empty() && verbs_.back() != Verb::Close) verbs_.push_back(Verb::Close);
  open_ = false;
}

std::optional<Point> Path::last_point() const {
  if (points_.empty()) return std::nullopt;
  // After a close the pen is back at the contour's start, not at the last stored point.
  if (verbs_.back() == Verb::Close) return start_;
  return points_.back();
}

void Path::add_rect(const Rect& r, Direction dir) {
  move_to(r.left, r.top);
  if (dir == Direction::Clockwise) {
    line_to(r.right, r.top);
    line_to(r.right, r.bottom);
    line_to(r.left, r.bottom);
  } else {
    line_to(r.left, r.bottom);
    line_to(r.right, r.bottom);
    line_to(r.right, r.top);
  }
  close();
}

// Starts at the rightmost point and draws four cubics, one per quarter. Clockwise is as seen with
// y pointing down, so the first quarter heads for the bottom. A radius of 10 puts the control
// points about 5.52 from the quarter ends.
void Path::add_oval(const Rect& oval, Direction dir) {
  const double cx = (oval.left + oval.right) / 2;
  const double cy = (oval.top + oval.bottom) / 2;
  const double rx = oval.width() / 2;
  const double ry = oval.height() / 2;
  const double kx = rx * kQuarter;
  const double ky = ry * kQuarter;
  move_to(cx + rx, cy);
  if (dir == Direction::Clockwise) {
    cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  } else {
    cubic_to(cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
    cubic_to(cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
    cubic_to(cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
    cubic_to(cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
  }
  close();
}

void Path::add_rrect(const RRect& rr, Direction dir, unsigned start) {
  const Rect& b = rr.rect();
  const auto& r = rr.radii();
  // Edge ends clockwise from the top edge, and the corner each odd-to-even
  // step turns around.
  const Point pt[8] = {{b.left + r[0].x, b.top},    {b.right - r[1].x, b.top},   {b.right, b.top + r[1].y},
                       {b.right, b.bottom - r[2].y}, {b.right - r[2].x, b.bottom}, {b.left + r[3].x, b.bottom},
                       {b.left, b.bottom - r[3].y},  {b.left, b.top + r[0].y}};
  const Point corner[4] = {{b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}, {b.left, b.top}};
  const bool cw = dir == Direction::Clockwise;
  // Even start values begin at the left end of the top edge, the top of the right edge, and so on
  // clockwise; values above 7 wrap around.
  unsigned i = start % 8;
  move_to(pt[i].x, pt[i].y);
  for (int step = 0; step < 8; ++step) {
    // Adding 7 steps back by one without taking the unsigned index below zero.
    const unsigned j = cw ? (i + 1) % 8 : (i + 7) % 8;
    const unsigned seg = cw ? i : j;  // clockwise segment index between the two points
    const Point a = pt[i];
    const Point e = pt[j];
    // Odd segments are corners and even ones are straight edges. Segment 1 joins points 1 and 2
    // around corner[0], the top right; going counter-clockwise from point 2 to 1 gives the same
    // segment, so both directions share the table.
    if (seg % 2 == 1) {
      const Point c = corner[seg / 2];
      // A square corner has coinciding ends and needs no curve.
      if (a.x != e.x || a.y != e.y) {
        const Point c1 = lerp(a, c, kQuarter);
        const Point c2 = lerp(e, c, kQuarter);
        cubic_to(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
      }
    } else if ((a.x != e.x || a.y != e.y) && step < 7) {
      // When the eighth step is a straight edge it is left out, because close() draws that line
      // back to the start.
      line_to(e.x, e.y);
    }
    i = j;
  }
  close();
}

namespace {

// Cubic pieces of an elliptical arc: centre c, radii, rotation phi, from
// angle t1 over dt (radians), appended to `path` (whose current point is
// the arc's start). Nothing when dt is not finite.
void arc_pieces(Path& path, Point c, double rx, double ry, double phi, double t1, double dt) {
  if (!std::isfinite(dt)) return;
  // No piece spans more than a quarter turn: 100 degrees gives two pieces of 50, and 360 gives
  // four. The small subtraction stops rounding noise from adding a piece at exact multiples of 90.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (std::numbers::pi / 2) - 1e-9)));
  const double step = dt / n;
  // Length of the control handles on a unit circle; for 90 degrees it equals kQuarter. A negative
  // step makes it negative, which turns the handles round for the opposite direction.
  const double h = 4.0 / 3.0 * std::tan(step / 4);
  const double cp = std::cos(phi);
  const double sp = std::sin(phi);
  // Takes a point on the unit circle plus an offset, then applies the radii, the rotation and the
  // centre, in that order.
  auto at = [&](double t, double dx, double dy) {
    const double x = rx * (std::cos(t) + dx);
    const double y = ry * (std::sin(t) + dy);
    return Point{c.x + cp * x - sp * y, c.y + sp * x + cp * y};
  };
  double t = t1;
  for (int k = 0; k < n; ++k) {
    const double u = t + step;
    const Point p1 = at(t, -h * std::sin(t), h * std::cos(t));
    const Point p2 = at(u, h * std::sin(u), -h * std::cos(u));
    const Point p3 = at(u, 0, 0);
    path.cubic_to(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    t = u;
  }
}

}  // namespace

void Path::add_arc(const Rect& oval, double start_degrees, double sweep_degrees, bool connect) {
  const Rect o = oval.sorted();
  const Point c{(o.left + o.right) / 2, (o.top + o.bottom) / 2};
  const double rx = o.width() / 2;
  const double ry = o.height() / 2;
  // A sweep beyond a full turn is cut to one turn. NaN passes through the clamp, and arc_pieces
  // then appends nothing.
  const double sweep = std::clamp(sweep_degrees, -360.0, 360.0);
  const double t1 = start_degrees * kDegrees;
  const Point s{c.x + rx * std::cos(t1), c.y + ry * std::sin(t1)};
  // Joining needs an open contour; after a close, or on an empty path, the arc begins its own.
  if (connect && !verbs_.empty() && open_) {
    line_to(s.x, s.y);
  } else {
    move_to(s.x, s.y);
  }
  // A degenerate arc still leaves the pen at its start point, through the line or move above.
  if (sweep == 0 || rx <= 0 || ry <= 0) return;
  arc_pieces(*this, c, rx, ry, 0, t1, sweep * kDegrees);
}

// Appends an SVG-style arc from the current point to (x, y) by converting the end points and flags
// into a centre, a start angle and a sweep. Returns false only when the numbers overflow, in which
// case no arc is added; equal end points and zero radii count as success.
bool Path::svg_arc_to(double rx, double ry, double rotation_degrees, bool large, bool sweep, double x, double y) {
  ensure_start();
  const Point p0 = *last_point();
  if (p0.x == x && p0.y == y) return true;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0) {
    line_to(x, y);
    return true;
  }
  const double phi = std::fmod(rotation_degrees, 360.0) * kDegrees;
  const double cp = std::cos(phi);
  const double sp = std::sin(phi);
  const double dx = (p0.x - x) / 2;
  const double dy = (p0.y - y) / 2;
  // Half the chord, turned into the ellipse's own axes. In this frame the two end points are (x1,
  // y1) and its negative.
  const double x1 = cp * dx + sp * dy;
  const double y1 = -sp * dx + cp * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // The radii are too small to span the chord, so both grow just enough. With radii 5 and end
  // points 20 apart, x1 is 10, lambda is 100 / 25 = 4 and the radii become 10.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After such growth num should be zero but can round to slightly below it, and the square root
  // would then be NaN.
  double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
  // Two ellipses pass through both points; the flags together pick which centre is used.
  if (large == sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry;
  const double cy1 = -coef * ry * x1 / rx;
  const Point c{cp * cx1 - sp * cy1 + (p0.x + x) / 2, sp * cx1 + cp * cy1 + (p0.y + y) / 2};
  auto angle = [](double ux, double uy, double vx, double vy) {
    // Signed angle from u to v, from their cross and dot products, within half a turn either way.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // The shortest angle may run the wrong way for the requested direction, so a full turn is added
  // or removed. With sweep set, -90 degrees becomes 270.
  if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
  if (sweep && dt < 0) dt += 2 * std::numbers::pi;
  // Huge numbers overflow into infinities and NaN on the way: no arc then.
  const std::size_t verb_count = verbs_.size();
  const std::size_t point_count = points_.size();
  arc_pieces(*this, c, rx, ry, phi, t1, dt);
  if (points_.size() == point_count || !all_finite(std::span(points_).subspan(point_count))) {
    verbs_.resize(verb_count);
    points_.resize(point_count);
    return false;
  }
  // Land exactly on the end point.
  points_.back() = {x, y};
  return true;
}

void Path::add_polygon(std::span<const Point> points, bool close_it) {
  if (points.empty()) return;
  move_to(points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) line_to(points[i].x, points[i].y);
  if (close_it) close();
}

void Path::transform(const Matrix& m) {
  for (Point& p : points_) p = m.map(p);
  // start_ is stored apart from the points, and without this a segment drawn after a close would
  // begin at the old position.
  start_ = m.map(start_);
}

bool Path::finite() const { return all_finite(points_); }

// Covers control points as well, so the box can be larger than the drawn curve. tight_bounds
// measures the curve itself at the cost of replaying it.
Rect Path::bounds() const {
  return Rect::bounding(points_);
}

Rect Path::tight_bounds() const {
  if (empty() || !finite()) return {};
  cairo_t* cr = scratch();
  emit(cr);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  // The context outlives this call, so the path is cleared rather than kept there.
  cairo_new_path(cr);
  return extents_rect(x1, y1, x2, y2);
}

Rect Path::stroke_bounds(const StrokeStyle& stroke) const {
  if (empty() || !finite()) return {};
  cairo_t* cr = scratch();
  emit(cr);
  // Zero, negative or non-finite widths are measured as 1.
  const double w = stroke.width > 0 && std::isfinite(stroke.width) ? stroke.width : 1.0;
  cairo_set_line_width(cr, w);
  // The casts depend on the cap and join enumerators having the same numeric values as cairo's.
  cairo_set_line_cap(cr, static_cast<cairo_line_cap_t>(stroke.cap));
  cairo_set_line_join(cr, static_cast<cairo_line_join_t>(stroke.join));
  cairo_set_miter_limit(cr, std::isfinite(stroke.miter_limit) ? stroke.miter_limit : 4.0);
  double x1, y1, x2, y2;
  cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  return extents_rect(x1, y1, x2, y2);
}

bool Path::contains(Point p) const {
  if (empty() || !finite()) return false;
  cairo_t* cr = scratch();
  emit(cr);
  cairo_set_fill_rule(cr, fill_type_ == FillType::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  const bool inside = cairo_in_fill(cr, p.x, p.y) != 0;
  cairo_new_path(cr);
  return inside;
}

bool Path::stroke_contains(Point p, double width) const {
  // The negated comparison also turns away a NaN width.
  if (empty() || !finite() || !(width > 0)) return false;
  cairo_t* cr = scratch();
  emit(cr);
  cairo_set_line_width(cr, width);
  const bool inside = cairo_in_stroke(cr, p.x, p.y) != 0;
  cairo_new_path(cr);
  return inside;
}

// Replaces whatever path cr held with this one and sets its fill rule. k walks the points in step
// with the verbs, cur follows the pen and sub keeps the contour's start.
void Path::emit(cairo_t* cr) const {
  cairo_new_path(cr);
  std::size_t k = 0;
  Point cur{};
  Point sub{};
  for (Verb v : verbs_) {
    switch (v) {
      case Verb::Move:
        cur = sub = points_[k++];
        cairo_move_to(cr, cur.x, cur.y);
        break;
      case Verb::Line:
        cur = points_[k++];
        cairo_line_to(cr, cur.x, cur.y);
        break;
      case Verb::Quad: {
        const Point c = points_[k];
        const Point e = points_[k + 1];
        k += 2;
        // Cairo has no quadratic curves, so the control point is split into two cubic ones, each
        // two thirds of the way from an end. From (0,0) through (3,3) to (6,0) they are (2,2) and
        // (4,2), which gives the same curve.
        const Point c1 = lerp(cur, c, 2.0 / 3.0);
        const Point c2 = lerp(e, c, 2.0 / 3.0);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
        cur = e;
        break;
      }
      case Verb::Cubic:
        cairo_curve_to(cr, points_[k].x, points_[k].y, points_[k + 1].x, points_[k + 1].y, points_[k + 2].x,
                       points_[k + 2].y);
        cur = points_[k + 2];
        k += 3;
        break;
      case Verb::Close:
        cairo_close_path(cr);
        // Mirrors cairo, whose current point returns to the contour's start after a close.
        cur = sub;
        break;
    }
  }
  cairo_set_fill_rule(cr, fill_type_ == FillType::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

}  // namespace dori_canvas::gfx
