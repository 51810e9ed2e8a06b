// Node matrices and bounds: a node turns and scales about the centre of its
// own bounds, so that it turns in place.

#include <algorithm>
#include <cmath>
#include <limits>

#include "dori/ui/scene3d/affine_inverse.hpp"
#include "dori/ui/scene3d/scene.hpp"

namespace dori_ui::scene3d {

namespace {

// An Affine holds three rows of four, the offset in the last column at 3, 7 and 11.
Affine translation_matrix(const Vec3& by) { return {1, 0, 0, by[0], 0, 1, 0, by[1], 0, 0, 1, by[2]}; }

// The offset keeps the pivot in place: scaling by 2 about 5 gives an offset of -5, so 5 stays 5
// and 7 goes to 9.
Affine scale_matrix(const Vec3& s, const Vec3& pivot) {
  return {s[0], 0, 0, pivot[0] - s[0] * pivot[0], 0, s[1], 0, pivot[1] - s[1] * pivot[1],
          0,    0, s[2], pivot[2] - s[2] * pivot[2]};
}

Vec3 centre(const Box& box) {
  return {(box.min[0] + box.max[0]) * 0.5, (box.min[1] + box.max[1]) * 0.5, (box.min[2] + box.max[2]) * 0.5};
}

// Calls f with each of the box's eight corners mapped through m.
template <class F>
void each_corner(const Affine& m, const Box& box, F f) {
  // All eight are needed, since after a turn any corner may be the outermost.
  for (int corner = 0; corner < 8; ++corner) {
    f(transform_point(m, {(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                (corner & 4) ? box.max[2] : box.min[2]}));
  }
}

// Widens the box (or starts it) by the point, NaN components left out.
void widen(std::optional<Box>& box, const Vec3& p) {
  if (!box) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    // Starts inside out so that the first number on an axis sets both its ends. An axis that gets
    // only NaN stays inside out, with min above max.
    box = Box{{kLargest, kLargest, kLargest}, {-kLargest, -kLargest, -kLargest}};
  }
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (std::isnan(p[axis])) continue;
    box->min[axis] = std::min(box->min[axis], p[axis]);
    box->max[axis] = std::max(box->max[axis], p[axis]);
  }
}

}  // namespace

// The product applies b first and then a. The fourth row is taken as 0, 0, 0, 1, so only the last
// column adds a's own offset.
Affine multiply(const Affine& a, const Affine& b) {
  Affine out{};
  for (int row = 0; row < 3; ++row) {
    const double* r = &a[row * 4];
    for (int col = 0; col < 3; ++col) out[row * 4 + col] = r[0] * b[col] + r[1] * b[4 + col] + r[2] * b[8 + col];
    out[row * 4 + 3] = r[0] * b[3] + r[1] * b[7] + r[2] * b[11] + r[3];
  }
  return out;
}

Vec3 transform_point(const Affine& m, const Vec3& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
          m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

// Inverts the 3 x 3 part by cofactors over the determinant, then turns the offset back through the
// result: a pure move by 5 becomes a move by -5.
Affine inverse(const Affine& c) {
  const double a = c[0], b = c[1], d = c[2];
  const double e = c[4], f = c[5], g = c[6];
  const double h = c[8], i = c[9], j = c[10];
  const double det = a * (f * j - g * i) - b * (e * j - g * h) + d * (e * i - f * h);
  // A matrix that flattens space has no inverse; the zero factor avoids the division and makes the
  // result send every finite point to the origin.
  const double k = std::abs(det) < 1e-300 ? 0.0 : 1.0 / det;
  Affine v{(f * j - g * i) * k, (d * i - b * j) * k, (b * g - d * f) * k, 0,
           (g * h - e * j) * k, (a * j - d * h) * k, (d * e - a * g) * k, 0,
           (e * i - f * h) * k, (b * h - a * i) * k, (a * f - b * e) * k, 0};
  v[3] = -(v[0] * c[3] + v[1] * c[7] + v[2] * c[11]);
  v[7] = -(v[4] * c[3] + v[5] * c[7] + v[6] * c[11]);
  v[11] = -(v[8] * c[3] + v[9] * c[7] + v[10] * c[11]);
  return v;
}

// Turns about an axis of any usual length, which is made a unit vector first. Positive degrees
// about z take x towards y: 90 degrees send (1, 0, 0) to (0, 1, 0).
Affine rotation_about(double degrees, const Vec3& pivot, const Vec3& axis) {
  const double theta = degrees * 0.017453292519943295;
  const double s = std::sin(theta);
  const double c = std::cos(theta);
  const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  double x = 0, y = 0, z = 0;
  if (!(length < 1e-300)) {
    x = axis[0] / length;
    y = axis[1] / length;
    z = axis[2] / length;
  }
  const double t = 1 - c;
  Affine m{c + x * x * t,     x * y * t - z * s, x * z * t + y * s, 0,
           y * x * t + z * s, c + y * y * t,     y * z * t - x * s, 0,
           z * x * t - y * s, z * y * t + x * s, c + z * z * t,     0};
  // The pivot stays where it is.
  const Vec3 turned = transform_point(m, pivot);
  // For pivot (1, 0, 0) and 90 degrees about z, the turned pivot is (0, 1, 0), so the offset is
  // (1, -1, 0) and brings it back.
  m[3] = pivot[0] - turned[0];
  m[7] = pivot[1] - turned[1];
  m[11] = pivot[2] - turned[2];
  return m;
}

NodeTransform NodeTransform::translation(const Vec3& by) { return {kTranslate, {by[0], by[1], by[2]}}; }

// The order of the values here must match the indices that matrix() reads: angle, pivot, axis.
NodeTransform NodeTransform::rotation(double degrees, const Vec3& pivot, const Vec3& axis) {
  return {kRotate, {degrees, pivot[0], pivot[1], pivot[2], axis[0], axis[1], axis[2]}};
}

NodeTransform NodeTransform::scaling(const Vec3& by, const Vec3& pivot) {
  return {kScale, {by[0], by[1], by[2], pivot[0], pivot[1], pivot[2]}};
}

NodeTransform NodeTransform::affine(const Affine& m) { return {kAffine, m}; }

Affine NodeTransform::matrix() const {
  const auto& v = values;
  switch (kind) {
    case kTranslate: return translation_matrix({v[0], v[1], v[2]});
    case kRotate: return rotation_about(v[0], {v[1], v[2], v[3]}, {v[4], v[5], v[6]});
    case kScale: return scale_matrix({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
    // An affine transform's values are its matrix already.
    default: return v;
  }
}

Box transform_box(const Affine& m, const Box& box) {
  std::optional<Box> out;
  each_corner(m, box, [&out](const Vec3& p) { widen(out, p); });
  // Always filled, since widen starts the box at the first corner even if that is NaN. The result
  // is aligned to the axes, so it can be larger than the turned shape: a unit square turned by 45
  // degrees gets sides of about 1.414.
  return *out;
}

// Bounds in the node's own coordinates, before its own transform. A group joins the boxes of its
// visible children, each mapped by the child's local transform; without any such box the result is
// empty, not a box of size zero.
std::optional<Box> Scene3D::local_bounds(SceneNodeId id) const {
  const SceneNode& n = node(id);
  if (const auto* view = std::get_if<MeshView>(&n.kind)) return mesh(view->mesh).bounds();
  if (!std::holds_alternative<Group>(n.kind)) return std::nullopt;
  std::optional<Box> box;
  for (SceneNodeId child : n.children) {
    if (!node(child).visible) continue;
    const std::optional<Box> inner = local_bounds(child);
    if (!inner) continue;
    // Passing the bounds just found spares local_transform a second walk through the child's
    // subtree for the pivot.
    each_corner(local_transform(child, &inner), *inner, [&box](const Vec3& p) { widen(box, p); });
  }
  return box;
}

Affine Scene3D::local_transform(SceneNodeId id) const { return local_transform(id, nullptr); }

// A null known means the bounds are still to be found; a pointer to an empty optional means there
// are none, and the pivot is then the origin. A point passes through the listed transforms, then
// the scale, the turn and the move. With centre x 5, scale 2 and a move of 1, x 6 goes to 7 and
// then to 8.
Affine Scene3D::local_transform(SceneNodeId id, const std::optional<Box>* known) const {
  const SceneNode& n = node(id);
  Affine m = translation_matrix(n.translate);
  const bool unit_scale = n.scale == Vec3{1, 1, 1};
  // The bounds, which may need a walk of the whole subtree, are looked up only when a turn or
  // scale needs a pivot.
  if (n.rotate != 0 || !unit_scale) {
    const std::optional<Box> bounds = known ? *known : local_bounds(id);
    const Vec3 pivot = bounds ? centre(*bounds) : Vec3{0, 0, 0};
    if (n.rotate != 0) m = multiply(m, rotation_about(n.rotate, pivot, n.rotation_axis));
    if (!unit_scale) m = multiply(m, scale_matrix(n.scale, pivot));
  }
  for (TransformId t : n.transforms) m = multiply(m, transform(t).matrix());
  return m;
}

// Parents are multiplied on the left up to the root; the walk ends because attach refuses cycles.
// A turned or scaled group pivots on its children's bounds, so moving one child can shift its
// siblings too.
Affine Scene3D::world_transform(SceneNodeId id) const {
  Affine m = local_transform(id);
  for (std::optional<SceneNodeId> up = node(id).parent; up; up = node(*up).parent) {
    m = multiply(local_transform(*up), m);
  }
  return m;
}

// Here m already includes the node's own local transform, so the caller multiplies it in first.
// Hidden nodes drop out with their whole subtree.
void Scene3D::radial_extent(SceneNodeId id, const Affine& m, RadialExtent& extent) const {
  const SceneNode& n = node(id);
  if (!n.visible) return;
  if (const auto* view = std::get_if<MeshView>(&n.kind)) {
    const std::optional<Box> box = mesh(view->mesh).bounds();
    if (!box) return;
    if (!extent.has_value) {
      // Begun only at the first visible mesh with bounds, so has_value is not set here when there
      // is none.
      extent = {true, 0, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    }
    each_corner(m, *box, [&extent](const Vec3& p) {
      // Distance from the y axis, height left out: a corner at (3, 9, 4) has radius 5.
      const double radius = std::sqrt(p[0] * p[0] + p[2] * p[2]);
      if (!std::isnan(radius)) extent.radius = std::max(extent.radius, radius);
      if (std::isnan(p[1])) return;
      extent.min_y = std::min(extent.min_y, p[1]);
      extent.max_y = std::max(extent.max_y, p[1]);
    });
    return;
  }
  if (!std::holds_alternative<Group>(n.kind)) return;
  for (SceneNodeId child : n.children) radial_extent(child, multiply(m, local_transform(child)), extent);
}

}  // namespace dori_ui::scene3d
