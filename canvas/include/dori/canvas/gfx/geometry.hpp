#pragma once
// Points, rectangles and 2-D transforms of the drawing layer.

#include <array>
#include <cmath>
#include <optional>
#include <span>

namespace dori_canvas::gfx {

struct Point {
  double x = 0;
  double y = 0;
};

// Left, top, right, bottom; empty when right <= left or bottom <= top.
struct Rect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static Rect xywh(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
  // Smallest box holding every point; empty at the origin for none.
  static Rect bounding(std::span<const Point> points);
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool empty() const { return !(right > left && bottom > top); }
  bool finite() const {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
  }
  // Corners in order, whatever the sign of the size.
  Rect sorted() const;
  Rect outset(double dx, double dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  bool intersects(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

// Affine transform: x' = xx x + xy y + x0, y' = yx x + yy y + y0 (Cairo's order).
struct Matrix {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

  static Matrix translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Matrix scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix rotate_degrees(double degrees);

  // this applied after `first`.
  Matrix operator*(const Matrix& first) const;
  Point map(Point p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
  Point map_vector(Point v) const { return {xx * v.x + xy * v.y, yx * v.x + yy * v.y}; }
  // Bounding box of the four mapped corners.
  Rect map_rect(const Rect& r) const;
  double determinant() const { return xx * yy - xy * yx; }
  bool finite() const;
  // Finite and invertible: what Cairo accepts.
  bool usable() const;
  std::optional<Matrix> inverse() const;
  // Length of the mapped unit vectors along x and along y.
  double scale_x() const { return std::hypot(xx, yx); }
  double scale_y() const { return std::hypot(xy, yy); }
};

// Projective 3x3 transform, row-major: [a b c; d e f; g h i].
struct Matrix3 {
  std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

  static Matrix3 from(const Matrix& a) { return {{a.xx, a.xy, a.x0, a.yx, a.yy, a.y0, 0, 0, 1}}; }
  Matrix3 operator*(const Matrix3& first) const;
  // Nothing when the point maps to infinity.
  std::optional<Point> map(Point p) const;
  std::optional<Matrix3> inverse() const;
  bool finite() const;
  // The matrix that maps the quad `from` onto the quad `to` (corners in
  // order); nothing when either quad is degenerate.
  static std::optional<Matrix3> quad_to_quad(const std::array<Point, 4>& from, const std::array<Point, 4>& to);
};

}  // namespace dori_canvas::gfx
