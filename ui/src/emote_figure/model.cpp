/*
 * Turns a posed figure of six boxes into shaded, flat faces ready to be painted from back to
 * front. A pose holds six floats for each part: its pivot, then its turns in radians about x, y
 * and z. Corners go through place into figure space; add_box then applies the yaw, drops faces
 * turned away, shades the others and maps them to the screen. Arms and legs with a bend are built
 * as two halves that meet at the joint. Y grows downward and the viewer looks from smaller z
 * towards larger z.
 */
#include "dori/ui/emote_figure/model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dori_ui::emote_figure {

namespace {

// A box in its part's coordinates, relative to the pivot: smaller corner, size.
struct Box {
  double x0, y0, z0, w, h, d;
};

// The index is the part number used throughout, also for poses and colours; the limbs must stay at
// 2 to 5, since limb_half and build_faces add or subtract 2.
constexpr std::array<Box, 6> kBoxes{{
    {-4, -8, -4, 8, 8, 8},   // head
    {-4, 0, -2, 8, 12, 4},   // body
    {-3, -2, -2, 4, 12, 4},  // right arm
    {-1, -2, -2, 4, 12, 4},  // left arm
    {-2, 0, -2, 4, 12, 4},   // right leg
    {-2, 0, -2, 4, 12, 4},   // left leg
}};

// With kBoxes, the figure at rest runs from y = -8 (head) to 24 (12 + 12 for the legs). The legs
// sit at 1.9, not 2, so they overlap by 0.2 in the middle.
constexpr std::array<std::array<float, 3>, 6> kRestPivots{{
    {0, 0, 0}, {0, 0, 0}, {-5, 2, 0}, {5, 2, 0}, {-1.9f, 12, 0}, {1.9f, 12, 0}}};

// Corner numbers (4X + 2Y + Z) of the six faces: smaller x, larger x, top,
// bottom, front, back.
constexpr std::array<std::array<int, 4>, 6> kFaces{{
    {0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}}};

constexpr int kTopFace = 2;
constexpr int kBottomFace = 3;
constexpr float kBendLimit = 0.0001f;  // bends are single precision

Point3 minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point3 times(const Matrix3& m, const Point3& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// The quaternion must have unit length; nothing is normalised here.
Matrix3 quaternion_matrix(double w, double x, double y, double z) {
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

std::array<Point3, 8> whole_box(const Pose& pose, std::size_t part) {
  const Box& b = kBoxes[part];
  std::array<Point3, 8> out;
  for (int c = 0; c < 8; ++c) {
    out[c] = place(pose, part, {b.x0 + (c >> 2) * b.w, b.y0 + ((c >> 1) & 1) * b.h, b.z0 + (c & 1) * b.d});
  }
  return out;
}

}  // namespace

// The smaller scale makes the figure fit both ways: 300 by 412 gives 10 from each. A NaN width is
// tested apart because std::min would return its NaN first argument.
Layout Layout::of(double width, double height) {
  const double across = width / 30, up = (height - 12) / 40;
  return {std::isnan(across) ? up : std::min(across, up), width / 2, height - 6};
}

Pose rest_pose() {
  Pose pose{};
  for (std::size_t part = 0; part < 6; ++part) {
    for (std::size_t k = 0; k < 3; ++k) pose[part * 6 + k] = kRestPivots[part][k];
  }
  return pose;
}

// Turns about x, then y, then z, and only then moves to the pivot; another order gives another
// pose. With an x turn of a quarter circle, a leg's end at (0, 12, 0) goes to (0, 0, 12), away
// from the viewer.
Point3 place(const Pose& pose, std::size_t part, Point3 p) {
  const float* v = &pose[part * 6];
  const double rx = v[3], ry = v[4], rz = v[5];
  const double y1 = p.y * std::cos(rx) - p.z * std::sin(rx);
  const double z1 = p.y * std::sin(rx) + p.z * std::cos(rx);
  const double x2 = p.x * std::cos(ry) + z1 * std::sin(ry);
  const double z2 = z1 * std::cos(ry) - p.x * std::sin(ry);
  const double x3 = x2 * std::cos(rz) - y1 * std::sin(rz);
  const double y3 = x2 * std::sin(rz) + y1 * std::cos(rz);
  return {x3 + v[0], y3 + v[1], z2 + v[2]};
}

BendRotations bend_rotations(double a, double b) {
  // The product of a turn by a about x and one by b about z; applied to a point, the z turn comes
  // first.
  double w = std::cos(a / 2) * std::cos(b / 2), x = std::sin(a / 2) * std::cos(b / 2);
  double y = -std::sin(a / 2) * std::sin(b / 2), z = std::cos(a / 2) * std::sin(b / 2);
  // Both signs stand for the same rotation, but halving needs w >= 0 to take the shorter way: a
  // turn of 270 degrees becomes -90, and its half -45.
  if (w < 0) {
    w = -w;
    x = -x;
    y = -y;
    z = -z;
  }
  // Adding 1 to w and normalising halves the angle. For a = 90 degrees and b = 0, w = x = 0.707
  // becomes 0.924 and 0.383, which is 45 degrees. As w is not negative here, the length is at
  // least 1.
  const double hw = w + 1;
  const double length = std::sqrt(hw * hw + x * x + y * y + z * z);
  return {quaternion_matrix(w, x, y, z), quaternion_matrix(hw / length, x / length, y / length, z / length)};
}

std::array<Point3, 8> limb_half(std::size_t limb, const Pose& pose, const BendRotations& rotations, bool lower) {
  const std::size_t part = limb + 2;
  const Box& b = kBoxes[part];
  // The joint is the middle of the limb, 6 of its 12 units down; for the right arm that is (-1, 4,
  // 0).
  const Point3 joint{b.x0 + b.w / 2, b.y0 + 6, b.z0 + b.d / 2};
  std::array<Point3, 8> out;
  for (int c = 0; c < 8; ++c) {
    const double sx = (c >> 2) ? b.w / 2 : -b.w / 2, sz = (c & 1) ? b.d / 2 : -b.d / 2;
    const bool far = (c >> 1) & 1;
    Point3 p;
    // The upper half keeps its top corners. Both halves give their joint corners the half
    // rotation, so these coincide and leave no gap; the lower half's end takes the full one.
    if (!lower && !far) {
      p = {b.x0 + (c >> 2) * b.w, b.y0, b.z0 + (c & 1) * b.d};
    } else {
      const Point3 turned = lower && far ? times(rotations.full, {sx, 6, sz}) : times(rotations.half, {sx, 0, sz});
      p = {joint.x + turned.x, joint.y + turned.y, joint.z + turned.z};
    }
    out[c] = place(pose, part, p);
  }
  return out;
}

void add_box(std::array<Point3, 8> corners, int left_out, double yaw_degrees, const Color& color,
             const Layout& layout, std::vector<Face>& out) {
  const double yaw = yaw_degrees * std::numbers::pi / 180;
  const double c = std::cos(yaw), s = std::sin(yaw);
  Point3 centre;
  for (Point3& p : corners) {
    p = {p.x * c + p.z * s, p.y, p.z * c - p.x * s};
    centre = {centre.x + p.x / 8, centre.y + p.y / 8, centre.z + p.z / 8};
  }
  for (int f = 0; f < 6; ++f) {
    if (f == left_out) continue;
    const std::array<int, 4>& at = kFaces[f];
    const Point3 &c0 = corners[at[0]], &c1 = corners[at[1]], &c2 = corners[at[2]], &c3 = corners[at[3]];
    // Three corners give the normal, so a side twisted by a bend is shaded as if it were flat. A
    // face with no area has no direction and is skipped before the division.
    Point3 n = cross(minus(c1, c0), minus(c3, c0));
    const double length = std::sqrt(dot(n, n));
    if (length < 0.000001) continue;
    n = {n.x / length, n.y / length, n.z / length};
    const Point3 middle{(c0.x + c2.x) / 2, (c0.y + c2.y) / 2, (c0.z + c2.z) / 2};
    // The normal must point away from the box's centre, or the test for hidden faces and the
    // shading would be reversed.
    if (dot(minus(middle, centre), n) < 0) n = {-n.x, -n.y, -n.z};
    if (n.z > 0.02) continue;
    // Ranges from 0.55 for faces away from the light to just under 1. A front face with normal (0,
    // 0, -1) gets 0.55 + 0.45 * 0.65 = 0.8425.
    const double light = 0.55 + 0.45 * std::max(0.0, -0.45 * n.x - 0.6 * n.y - 0.65 * n.z);
    Face face;
    face.color = color.derive_color(1, light, 1);
    for (int k = 0; k < 4; ++k) {
      const Point3& p = corners[at[k]];
      face.x[k] = layout.screen_x(p.x);
      face.y[k] = layout.screen_y(p.y);
      face.depth += p.z / 4;
    }
    out.push_back(face);
  }
}

void build_faces(const Pose& pose, const std::optional<LimbBends>& bends, double yaw_degrees,
                 const std::array<Color, 6>& colors, const Layout& layout, std::vector<Face>& out) {
  out.clear();
  for (std::size_t part = 0; part < 6; ++part) {
    if (part >= 2 && bends) {
      const float a = (*bends)[(part - 2) * 2], b = (*bends)[(part - 2) * 2 + 1];
      // A NaN bend fails both comparisons, so that limb is drawn as one straight box.
      if (std::abs(a) >= kBendLimit || std::abs(b) >= kBendLimit) {
        const BendRotations r = bend_rotations(a, b);
        // The face each half has at the joint lies inside the limb and is left out.
        add_box(limb_half(part - 2, pose, r, false), kBottomFace, yaw_degrees, colors[part], layout, out);
        add_box(limb_half(part - 2, pose, r, true), kTopFace, yaw_degrees, colors[part], layout, out);
        continue;
      }
    }
    add_box(whole_box(pose, part), -1, yaw_degrees, colors[part], layout, out);
  }
  // Insertion sort: stable, and the usual twenty faces are nearly in order.
  for (std::size_t i = 1; i < out.size(); ++i) {
    // Larger z is farther away, so the order is by falling depth and nearer faces paint over
    // farther ones.
    const Face face = out[i];
    std::size_t j = i;
    for (; j > 0 && out[j - 1].depth < face.depth; --j) out[j] = out[j - 1];
    out[j] = face;
  }
}

}  // namespace dori_ui::emote_figure
