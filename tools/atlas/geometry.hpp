#pragma once
// The atlas generator's drawing arithmetic: soft edges, distances to
// simple figures and turns. Only arithmetic and square roots, so that the
// pictures come out the same bits on every machine (the sine below is a
// series, not the library's).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace dori_atlas {

inline constexpr double kPi = 3.14159265358979323846;

inline double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// 1 at 0 falling smoothly to 0 at 1 and beyond.
inline double falloff(double x) {
  const double t = clamp01(1.0 - x);
  return t * t * (3.0 - 2.0 * t);
}

// 1 inside a boundary at `edge`, 0 past it, soft over `soft`.
inline double inside(double distance, double edge, double soft) {
  return falloff(clamp01((distance - edge + soft) / soft));
}

// Coverage of a figure from its signed distance (negative inside), soft
// over `soft` across the boundary.
inline double cover(double signed_distance, double soft) { return clamp01(0.5 - signed_distance / soft); }

inline double radius(double x, double y) { return std::sqrt(x * x + y * y); }

inline double mix(double a, double b, double t) { return a + (b - a) * t; }

// x to a whole power, by products.
inline double power(double x, int n) {
  double out = 1.0;
  for (int i = 0; i < n; ++i) out *= x;
  return out;
}

// The sine of any angle: reduced to -pi..pi, then a series to x^23.
inline double sine(double a) {
  const double turns = a / (2 * kPi);
  const auto whole = static_cast<double>(static_cast<std::int64_t>(turns + (turns < 0 ? -0.5 : 0.5)));
  const double x = a - whole * 2 * kPi;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 11; ++n) {
    term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}
inline double cosine(double a) { return sine(a + kPi / 2); }

struct Point {
  double x = 0;
  double y = 0;
};

// (x, y) turned by the angle whose cosine and sine are c and s.
inline Point turn(double x, double y, double c, double s) { return {c * x - s * y, s * x + c * y}; }
inline Point turn(double x, double y, double angle) { return turn(x, y, cosine(angle), sine(angle)); }

// cos(n theta) of the point's angle theta, measured from the upward
// direction (0, -1) towards (1, 0); 1 at the middle.
inline double cos_n(double x, double y, int n) {
  const double r = radius(x, y);
  if (r < 1e-12) return 1.0;
  // (up, right) as a complex number raised to the n-th power.
  const double re0 = -y / r;
  const double im0 = x / r;
  double re = 1.0;
  double im = 0.0;
  for (int i = 0; i < n; ++i) {
    const double next = re * re0 - im * im0;
    im = re * im0 + im * re0;
    re = next;
  }
  return re;
}

// Distance from p to the segment a-b.
inline double segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2) : 0.0;
  return radius(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Distance from p to the nearest of a polyline's segments.
inline double polyline(Point p, std::initializer_list<Point> points) {
  double nearest = 1e9;
  const Point* previous = nullptr;
  for (const Point& q : points) {
    if (previous) nearest = std::min(nearest, segment(p, *previous, q));
    previous = &q;
  }
  return nearest;
}

// Signed distance to a box of half sizes (hx, hy) centred at the origin
// with corners rounded by r.
inline double round_box(double x, double y, double hx, double hy, double r) {
  const double qx = std::fabs(x) - hx + r;
  const double qy = std::fabs(y) - hy + r;
  return radius(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// Signed distance to an ellipse's outline, roughly (exact on the axes).
inline double ellipse(double x, double y, double rx, double ry) {
  const double k = radius(x / rx, y / ry);
  return (k - 1.0) * std::min(rx, ry);
}

// Signed distance to a convex polygon (its corners in either turning
// order), roughly: the largest distance past one of its edges.
inline double convex(Point p, std::initializer_list<Point> corners) {
  const Point* first = corners.begin();
  double area = 0;
  for (const Point* a = corners.begin(); a != corners.end(); ++a) {
    const Point* b = a + 1 == corners.end() ? first : a + 1;
    area += a->x * b->y - b->x * a->y;
  }
  // Outward normals: (ey, -ex) for corners clockwise on screen (y down).
  const double outward = area > 0 ? 1.0 : -1.0;
  double worst = -1e9;
  for (const Point* a = corners.begin(); a != corners.end(); ++a) {
    const Point* b = a + 1 == corners.end() ? first : a + 1;
    const double ex = b->x - a->x;
    const double ey = b->y - a->y;
    worst = std::max(worst, outward * ((p.x - a->x) * ey - (p.y - a->y) * ex) / radius(ex, ey));
  }
  return worst;
}

}  // namespace dori_atlas
