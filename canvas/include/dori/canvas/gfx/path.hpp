#pragma once
// Vector paths of the drawing layer: moves, lines, quadratic and cubic
// curves; rounded rectangles; an SVG path-data reader.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"

typedef struct _cairo cairo_t;

namespace dori_canvas::gfx {

enum class Cap : std::uint8_t { Butt, Round, Square };
enum class Join : std::uint8_t { Miter, Round, Bevel };

// How a path is outlined. Width 0 is a hairline: one device pixel wide
// whatever the transform.
struct StrokeStyle {
  double width = 1.0;
  Cap cap = Cap::Butt;
  Join join = Join::Miter;
  double miter_limit = 4.0;
};

enum class FillType : std::uint8_t { Winding, EvenOdd };
enum class Direction : std::uint8_t { Clockwise, CounterClockwise };

// A rectangle with elliptical corners, top-left, top-right, bottom-right,
// bottom-left. Radii that overlap are scaled down together so they fit;
// a corner with a radius of 0 or less on either axis is square.
class RRect {
 public:
  RRect() = default;
  static RRect make(const Rect& rect, const std::array<Point, 4>& radii);
  static RRect make(const Rect& rect, double rx, double ry) { return make(rect, {{{rx, ry}, {rx, ry}, {rx, ry}, {rx, ry}}}); }

  const Rect& rect() const { return rect_; }
  const std::array<Point, 4>& radii() const { return radii_; }
  bool is_rect() const;
  // The same box and radii, to the bit.
  bool operator==(const RRect& other) const;

 private:
  Rect rect_;
  std::array<Point, 4> radii_{};
};

class Path {
 public:
  enum class Verb : std::uint8_t { Move, Line, Quad, Cubic, Close };

  void move_to(double x, double y);
  void line_to(double x, double y);
  void quad_to(double x1, double y1, double x2, double y2);
  void cubic_to(double x1, double y1, double x2, double y2, double x3, double y3);
  void close();

  // Closed rectangle from the top-left corner.
  void add_rect(const Rect& r, Direction dir = Direction::Clockwise);
  // Closed ellipse from its rightmost point.
  void add_oval(const Rect& oval, Direction dir = Direction::Clockwise);
  // Closed rounded rectangle. The eight points where corners meet edges are
  // numbered clockwise from the top edge's left end (0) to the left edge's
  // top end (7); the contour starts at `start`.
  void add_rrect(const RRect& rr, Direction dir = Direction::Clockwise, unsigned start = 0);
  // Arc of the ellipse inscribed in `oval`, angles in degrees, positive
  // clockwise on screen. Starts a new contour unless `connect` is set and
  // there is a current point, in which case a line joins it.
  void add_arc(const Rect& oval, double start_degrees, double sweep_degrees, bool connect = false);
  // The SVG elliptical arc from the current point to (x, y); false, and
  // no arc, when it has no finite form (huge numbers).
  bool svg_arc_to(double rx, double ry, double rotation_degrees, bool large, bool sweep, double x, double y);
  void add_polygon(std::span<const Point> points, bool close_it);

  void transform(const Matrix& m);
  void set_fill_type(FillType t) { fill_type_ = t; }
  FillType fill_type() const { return fill_type_; }

  bool empty() const { return verbs_.empty(); }
  bool finite() const;
  std::optional<Point> last_point() const;
  // Box of every point, control points included.
  Rect bounds() const;
  // Box of the area the path covers when filled.
  Rect tight_bounds() const;
  // Box of the area the path covers when stroked (hairlines count 1 unit).
  Rect stroke_bounds(const StrokeStyle& stroke) const;
  // Whether the point lies inside the path by its fill rule.
  bool contains(Point p) const;
  // Whether the point lies on the path stroked at `width` (centred).
  bool stroke_contains(Point p, double width) const;

  const std::vector<Verb>& verbs() const { return verbs_; }
  const std::vector<Point>& points() const { return points_; }

  // Replaces the current path of `cr` with this one.
  void emit(cairo_t* cr) const;

  // SVG path data: M L H V C S Q T A Z in both cases, implicit repeats.
  // Malformed data, and data whose points overflow, give nothing; empty
  // data an empty path.
  static std::optional<Path> parse_svg(std::string_view data);

 private:
  void ensure_start();
  std::vector<Verb> verbs_;
  std::vector<Point> points_;
  Point start_;          // start of the current contour
  bool open_ = false;    // a contour is in progress (move seen, not closed)
  FillType fill_type_ = FillType::Winding;
};

}  // namespace dori_canvas::gfx
