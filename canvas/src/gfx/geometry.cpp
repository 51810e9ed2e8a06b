/*
 * Does the plane geometry for the rest of the canvas: bounding boxes, affine matrices and 3x3
 * projective matrices. A Matrix keeps its linear part in xx, yx, xy, yy and its translation in x0,
 * y0, while a Matrix3 stores nine numbers row by row and divides by w when it maps a point.
 * Operations that can fail return an empty optional instead of infinities or NaN, so callers must
 * test the result before using it.
 */
#include "dori/canvas/gfx/geometry.hpp"

#include <algorithm>
#include <numbers>

namespace dori_canvas::gfx {

Rect Rect::sorted() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Grows a box from the first point, so a set lying wholly away from the origin does not pull in
// (0,0). No points give a default Rect, and a single point gives a box of zero size.
Rect Rect::bounding(std::span<const Point> points) {
  if (points.empty()) return {};
  Rect out{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& q : points) {
    out.left = std::min(out.left, q.x);
    out.top = std::min(out.top, q.y);
    out.right = std::max(out.right, q.x);
    out.bottom = std::max(out.bottom, q.y);
  }
  return out;
}

Matrix Matrix::rotate_degrees(double degrees) {
  // Exact quarter turns keep axis-aligned shapes crisp.
  const double turns = degrees / 90.0;
  // An infinite value equals its own floor, so the isfinite test is what keeps it from reaching
  // the integer cast.
  if (turns == std::floor(turns) && std::isfinite(turns)) {
    static constexpr double kCos[] = {1, 0, -1, 0};
    static constexpr double kSin[] = {0, 1, 0, -1};
    // The double fmod brings negative turns into 0..3. For -90 degrees turns is -1, the sum is 3
    // and q is 3, which picks cosine 0 and sine -1; 450 degrees gives 5 turns and q = 1.
    const int q = static_cast<int>(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
    return {kCos[q], kSin[q], -kSin[q], kCos[q], 0, 0};
  }
  const double r = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  return {c, s, -s, c, 0, 0};
}

// The right-hand matrix acts first. A scale by 2 times a translation by 10 has x0 = 2 * 10 = 20,
// while the reverse order leaves x0 at 10.
Matrix Matrix::operator*(const Matrix& a) const {
  return {xx * a.xx + xy * a.yx,         yx * a.xx + yy * a.yx,         xx * a.xy + xy * a.yy,
          yx * a.xy + yy * a.yy,         xx * a.x0 + xy * a.y0 + x0,    yx * a.x0 + yy * a.y0 + y0};
}

// Maps all four corners, because after a rotation or skew two opposite corners no longer span the
// shape. The result is the upright box around them, which can be larger than the mapped shape.
Rect Matrix::map_rect(const Rect& r) const {
  const Point p[4] = {map({r.left, r.top}), map({r.right, r.top}), map({r.right, r.bottom}), map({r.left, r.bottom})};
  return Rect::bounding(p);
}

bool Matrix::finite() const {
  return std::isfinite(xx) && std::isfinite(yx) && std::isfinite(xy) && std::isfinite(yy) && std::isfinite(x0) &&
         std::isfinite(y0);
}

bool Matrix::usable() const {
  if (!finite()) return false;
  const double det = determinant();
  // Cairo refuses a determinant of 0; a tiny one overflows its inverse.
  return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(1.0 / det);
}

std::optional<Matrix> Matrix::inverse() const {
  if (!usable()) return std::nullopt;
  const double d = determinant();
  Matrix inv{yy / d, -yx / d, -xy / d, xx / d, 0, 0};
  // The translation is undone through the already inverted linear part, so these lines must follow
  // it. Scale 2 with x0 = 10 gives xx = 0.5 and x0 = -5.
  inv.x0 = -(inv.xx * x0 + inv.xy * y0);
  inv.y0 = -(inv.yx * x0 + inv.yy * y0);
  if (!inv.finite()) return std::nullopt;
  return inv;
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
  Matrix3 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.m[r * 3 + c] = m[r * 3] * b.m[c] + m[r * 3 + 1] * b.m[3 + c] + m[r * 3 + 2] * b.m[6 + c];
    }
  }
  return out;
}

std::optional<Point> Matrix3::map(Point p) const {
  const double w = m[6] * p.x + m[7] * p.y + m[8];
  // Written as a negated comparison so that a NaN w is rejected along with one near zero, where
  // the point would go to infinity.
  if (!(std::fabs(w) > 1e-12)) return std::nullopt;
  return Point{(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

bool Matrix3::finite() const {
  return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
}

std::optional<Matrix3> Matrix3::inverse() const {
  const auto& a = m;
  // These cofactors serve twice: they expand the determinant along the first row and form the
  // first column of the inverse.
  const double c00 = a[4] * a[8] - a[5] * a[7];
  const double c01 = a[5] * a[6] - a[3] * a[8];
  const double c02 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  if (!std::isfinite(det) || std::fabs(det) < 1e-15) return std::nullopt;
  Matrix3 inv{{c00, a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],  //
               c01, a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],  //
               c02, a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]}};
  for (double& v : inv.m) v /= det;
  if (!inv.finite()) return std::nullopt;
  return inv;
}

namespace {

// The unit square (0,0) (1,0) (1,1) (0,1) onto the quad.
Matrix3 square_to_quad(const std::array<Point, 4>& q) {
  const double sx = q[0].x - q[1].x + q[2].x - q[3].x;
  const double sy = q[0].y - q[1].y + q[2].y - q[3].y;
  // Both sums are zero when the quad is a parallelogram. The map is then affine, and g and h stay
  // 0 without any division.
  if (sx == 0 && sy == 0) {
    return {{q[1].x - q[0].x, q[3].x - q[0].x, q[0].x, q[1].y - q[0].y, q[3].y - q[0].y, q[0].y, 0, 0, 1}};
  }
  const double dx1 = q[1].x - q[2].x;
  const double dx2 = q[3].x - q[2].x;
  const double dy1 = q[1].y - q[2].y;
  const double dy2 = q[3].y - q[2].y;
  const double den = dx1 * dy2 - dx2 * dy1;
  // A degenerate quad can make den zero. The resulting infinities or NaN are caught by the finite
  // check in quad_to_quad.
  const double g = (sx * dy2 - dx2 * sy) / den;
  const double h = (dx1 * sy - sx * dy1) / den;
  return {{q[1].x - q[0].x + g * q[1].x, q[3].x - q[0].x + h * q[3].x, q[0].x,  //
           q[1].y - q[0].y + g * q[1].y, q[3].y - q[0].y + h * q[3].y, q[0].y,  //
           g, h, 1}};
}

}  // namespace

// Goes from the first quad back to the unit square and on to the second, matching corners by
// index. Both quads must give an invertible map, so a target collapsed to a line is refused too.
std::optional<Matrix3> Matrix3::quad_to_quad(const std::array<Point, 4>& from, const std::array<Point, 4>& to) {
  const Matrix3 a = square_to_quad(from);
  const Matrix3 b = square_to_quad(to);
  if (!a.finite() || !b.finite()) return std::nullopt;
  const auto inv = a.inverse();
  if (!inv || !b.inverse()) return std::nullopt;
  Matrix3 out = b * *inv;
  if (!out.finite()) return std::nullopt;
  return out;
}

}  // namespace dori_canvas::gfx
